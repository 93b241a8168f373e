// What a screen reader hears, read through Qt's accessibility interface on the real widgets, and
// the settings files from the keyboard.
#include <QAbstractButton>
#include <QAccessible>
#include <QFileDialog>
#include <QLineEdit>
#include <map>
#include <set>

#include "app/dialog_template.h"
#include "controls/ip_address_edit.h"
#include "tests/gui/window_fixture.h"

namespace corvel::testing {
namespace {

// Asks Qt for the widget's accessible interface and reads its Name text, so the tests compare the
// string a screen reader gets. Where Qt offers no interface the result is empty, which equals no
// name in the table, so the caller's check fails instead of crashing.
QString NameOf(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// What each control is called: the twelve "Set" buttons and their check boxes by what they set,
// the edits and boxes by what they hold, the other buttons by their visible text.
// clang-format off
const std::map<ControlId, QString> EXPECTED_NAMES = {
    {IDC_BTN_SET_DEVICE_ID,    "Set device ID"},
    {IDC_BTN_SET_ADDR_PORT,    "Set server address and port"},
    {IDC_BTN_SET_INTERVAL,     "Set data interval"},
    {IDC_BTN_SET_APN,          "Set APN"},
    {IDC_BTN_SET_GPRS_LOGIN,   "Set GPRS login"},
    {IDC_BTN_SET_TIMEZONE,     "Set time zone"},
    {IDC_BTN_SET_PROTOCOL,     "Set transmit protocol"},
    {IDC_BTN_SET_PASSWORD,     "Set device password"},
    {IDC_BTN_SET_AUTH1,        "Set authorized number 1"},
    {IDC_BTN_SET_AUTH2,        "Set authorized number 2"},
    {IDC_BTN_SET_AUTH3,        "Set authorized number 3"},
    {IDC_BTN_SET_DNS,          "Set DNS and port"},
    {IDC_CHK_DEVICE_ID,        "Include device ID in Set All Select"},
    {IDC_CHK_ADDR_PORT,        "Include server address and port in Set All Select"},
    {IDC_CHK_INTERVAL,         "Include data interval in Set All Select"},
    {IDC_CHK_APN,              "Include APN in Set All Select"},
    {IDC_CHK_GPRS_LOGIN,       "Include GPRS login in Set All Select"},
    {IDC_CHK_TIMEZONE,         "Include time zone in Set All Select"},
    {IDC_CHK_PROTOCOL,         "Include transmit protocol in Set All Select"},
    {IDC_CHK_PASSWORD,         "Include device password in Set All Select"},
    {IDC_CHK_AUTH1,            "Include authorized number 1 in Set All Select"},
    {IDC_CHK_AUTH2,            "Include authorized number 2 in Set All Select"},
    {IDC_CHK_AUTH3,            "Include authorized number 3 in Set All Select"},
    {IDC_CHK_DNS,              "Include DNS and port in Set All Select"},
    {IDC_EDIT_DEVICE_ID,       "Device ID"},
    {IDC_IPADDR_SERVER,        "Server IP address"},
    {IDC_EDIT_SERVER_PORT,     "Server port"},
    {IDC_EDIT_INTERVAL,        "Data interval (minutes)"},
    {IDC_EDIT_START_TIME,      "Start time (minutes)"},
    {IDC_EDIT_APN,             "APN"},
    {IDC_EDIT_GPRS_USER,       "GPRS user name"},
    {IDC_EDIT_GPRS_PASS,       "GPRS password"},
    {IDC_EDIT_TIMEZONE,        "Time zone (hours)"},
    {IDC_COMBO_PROTOCOL,       "Transmit protocol"},
    {IDC_EDIT_DEVICE_PASSWORD, "Device password"},
    {IDC_EDIT_AUTH1,           "Authorized number 1"},
    {IDC_EDIT_AUTH2,           "Authorized number 2"},
    {IDC_EDIT_AUTH3,           "Authorized number 3"},
    {IDC_EDIT_DNS,             "DNS name"},
    {IDC_EDIT_DNS_PORT,        "DNS port"},
    {IDC_COMBO_PORT,           "Serial port"},
    {IDC_EDIT_LOG,             "Log"},
    {IDC_BTN_OPEN_COM,         "Open Com"},
    {IDC_BTN_CLOSE_COM,        "Close Com"},
    {IDC_BTN_READ_INFO,        "Read Info"},
    {IDC_BTN_SET_ALL,          "Set All Select"},
    {IDCANCEL,                 "Exit"},
    // Hidden, but there.
    {IDC_COMBO_MONITOR_MODE,   "Monitor mode"},
    {IDC_BTN_SET_MONITOR_MODE, "Set monitor mode"},
    {IDC_CHK_MONITOR_MODE,     "Include monitor mode in Set All Select"},
};
// clang-format on

using AccessibilityTest = WindowTest;

// Goes through the dialog template rather than the table, so a control added to the template
// without a row in EXPECTED_NAMES stops the test by name.
TEST_F(AccessibilityTest, EveryControlIsNamedForWhatItDoesAndNoTwoAlike) {
  std::set<QString> seen;
  for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
    // IDC_STATIC has no row in the table; without this skip the ASSERT below would stop at the
    // first such control.
    if (row.id == IDC_STATIC) continue;
    const auto expected = EXPECTED_NAMES.find(row.id);
    // An ASSERT, because the next lines read through the iterator and must not do so at end().
    ASSERT_NE(expected, EXPECTED_NAMES.end()) << row.name << " has no name in the table";
    EXPECT_EQ(NameOf(Control(row.id)), expected->second) << row.name;
    // insert gives false for a name already there. The widget's name has just been compared with
    // the table's, so two equal names in the table mean two controls that sound alike.
    EXPECT_TRUE(seen.insert(expected->second).second) << "named twice: " << row.name;
  }
  // The loop shows that the controls are in the table; the equal counts show the reverse. A row
  // left behind for a removed control would make the table one larger than seen.
  EXPECT_EQ(seen.size(), EXPECTED_NAMES.size()) << "a name in the table for no control";

  // The visible texts stay as they were: the names are heard, not seen.
  EXPECT_EQ(As<QAbstractButton>(IDC_BTN_SET_GPRS_LOGIN)->text(), QStringLiteral("Set"));
  // The check box shows no text at all, so the name heard for it cannot come from a caption.
  EXPECT_EQ(As<QAbstractButton>(IDC_CHK_GPRS_LOGIN)->text(), QString());
}

// Fields count from 0 but are heard from 1: Field(0) is "octet 1".
TEST_F(AccessibilityTest, EachAddressFieldIsNamedByItsOctet) {
  auto* address = As<IpAddressEdit>(IDC_IPADDR_SERVER);
  ASSERT_NE(address, nullptr);
  for (int i = 0; i < IpAddressEdit::FIELD_COUNT; ++i) {
    EXPECT_EQ(NameOf(address->Field(i)), QStringLiteral("Server IP address, octet %1").arg(i + 1));
  }
}

TEST_F(AccessibilityTest, ABatchRunIsHeardAsStopSet) {
  // The button's caption changes during a run; its name follows.
  Model().OnClicked(IDC_BTN_OPEN_COM);
  // The test queues no reply and does not wait after this click: the new caption must be heard as
  // soon as the run has begun.
  Model().OnClicked(IDC_BTN_SET_ALL);
  EXPECT_EQ(NameOf(Control(IDC_BTN_SET_ALL)), QStringLiteral("Stop Set"));
}

// Puts the focus on one control at a time, presses the shortcut and lets the watcher note which
// file dialog came up. The dialog is rejected, so no file gets chosen.
TEST_F(AccessibilityTest, CtrlSSavesAndCtrlOLoadsWhereverTheFocusIs) {
  struct Case {
    ControlId focus;
    Qt::Key key;
    // What tells a save dialog from a load dialog.
    QFileDialog::AcceptMode mode;
  };
  // Qt offers a key to the focused widget before it treats it as a shortcut, so each shortcut is
  // tried from two different controls.
  const Case cases[] = {
      {IDC_EDIT_DEVICE_ID, Qt::Key_S, QFileDialog::AcceptSave},
      {IDC_EDIT_LOG, Qt::Key_S, QFileDialog::AcceptSave},
      {IDC_COMBO_PORT, Qt::Key_O, QFileDialog::AcceptOpen},
      {IDC_BTN_SET_APN, Qt::Key_O, QFileDialog::AcceptOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FindControl(c.focus)->name.data());
    // Starts as AcceptOpen, which a load case would match with no dialog at all; fileDialog is
    // what proves that one came.
    QFileDialog::AcceptMode seenMode = QFileDialog::AcceptOpen;
    bool fileDialog = false;
    // Set up before the key press, since a modal box may hold the test in its own event loop until
    // something closes it.
    ModalWatcher watcher([&](QDialog& box) {
      if (auto* dialog = qobject_cast<QFileDialog*>(&box)) {
        fileDialog = true;
        seenMode = dialog->acceptMode();
      }
      // Closes whatever box came up. If it was not a file dialog, fileDialog stays false and the
      // check below reports it.
      box.reject();
    });
    // The file dialog of the case before has given the window back its activation.
    QApplication::setActiveWindow(&Window());
    // Keyboard focus and window shortcuts need an active window, so the case cannot go on without
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    Control(c.focus)->setFocus(Qt::TabFocusReason);
    Key(c.key, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.Seen(); }, 2000));
    EXPECT_TRUE(fileDialog);
    EXPECT_EQ(seenMode, c.mode);
  }
}

}  // namespace
}  // namespace corvel::testing
