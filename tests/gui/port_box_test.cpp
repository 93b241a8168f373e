// The port box with the system's ports: listed after the box's own items, listed again each time
// the list drops down, the location as the item's text, and the one-adapter rule at start.
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <functional>

#include "app/dialog_template.h"
#include "framework/port_item_delegate.h"
#include "tests/gui/window_fixture.h"

namespace corvel::testing {
namespace {

// The system's ports follow the box's own items, so this count is also the row of the first one; a
// second port stands at OWN_ITEMS + 1.
const int OWN_ITEMS = static_cast<int>(ComboItems(IDC_COMBO_PORT).size());

// Fills in both USB ids, which Legacy leaves at their defaults. The start rule's cases count ports
// made here as adapters and those from Legacy not.
SystemPort Adapter(std::string location, std::string description) {
  return {.location = std::move(location),
          .description = std::move(description),
          .vendorId = 0x10c4,
          .productId = 0xea60};
}

SystemPort Legacy(std::string location) {
  return {.location = std::move(location), .description = "ttyS4"};
}

const SystemPort USB0 = Adapter("/dev/ttyUSB0", "CP2102 USB to UART Bridge Controller");
const SystemPort ACM0 = Adapter("/dev/ttyACM0", "Corvel GPS Tracker");

// Works the box as an operator would. The tests change systemPorts.ports to plug ports in or pull
// them out, then drop the list down to have them read again.
class PortBoxTest : public WindowTest {
 protected:
  QComboBox* Box() { return As<QComboBox>(IDC_COMBO_PORT); }

  // A click on the box's arrow, as the operator drops the list down.
  void OpenList() {
    QStyleOptionComboBox option;
    option.initFrom(Box());
    // initFrom copies only what every widget has, so the combo box's own options are set by hand;
    // the style needs them to place the arrow.
    option.editable = true;
    option.subControls = QStyle::SC_All;
    // Where the arrow lies depends on the style. The click has to land there, since in an editable
    // box a click on the text only places the cursor.
    const QRect arrow = Box()->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxArrow, Box());
    QTest::mouseClick(Box(), Qt::LeftButton, {}, arrow.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Box()->view()->isVisible(); }, 2000));
  }
  // Closes the list without picking a row, so a change in the box comes from the listing alone.
  void DropDown() {
    OpenList();
    Box()->hidePopup();
  }

  // Leaves out the box's own items and keeps the order of the rest.
  QStringList Listed() {
    QStringList listed;
    for (int row = OWN_ITEMS; row < Box()->count(); ++row) listed << Box()->itemText(row);
    return listed;
  }

  void ClickOpenCom() { QTest::mouseClick(Control(IDC_BTN_OPEN_COM), Qt::LeftButton); }
};

TEST_F(PortBoxTest, PortsPluggedInOrPulledOutShowWhenTheListNextDropsDown) {
  EXPECT_EQ(Box()->count(), OWN_ITEMS);

  systemPorts.ports = {Legacy("/dev/ttyS4"), USB0};
  // New ports alone change nothing in the box; it takes a drop-down to list them.
  EXPECT_TRUE(Listed().isEmpty());
  DropDown();
  EXPECT_EQ(Listed(), (QStringList{"/dev/ttyS4", "/dev/ttyUSB0"}));
  // USB0 is the second port, hence the + 1. Its description sits under a role of its own, so the
  // item's text stays the bare location.
  EXPECT_EQ(Box()->itemData(OWN_ITEMS + 1, PORT_DESCRIPTION_ROLE).toString(),
            QStringLiteral("CP2102 USB to UART Bridge Controller"));

  // USB0 gives way to ACM0: a listing must replace the rows of the one before, not add to them.
  systemPorts.ports = {Legacy("/dev/ttyS4"), ACM0};
  DropDown();
  EXPECT_EQ(Listed(), (QStringList{"/dev/ttyS4", "/dev/ttyACM0"}));

  systemPorts.ports = {};
  DropDown();
  EXPECT_TRUE(Listed().isEmpty());
  EXPECT_EQ(Box()->count(), OWN_ITEMS);
}

// Each case starts with the ports in before, makes a choice, swaps in after and drops the list
// down. The text must stay, while the selected row follows it.
TEST_F(PortBoxTest, AListingKeepsWhatTheOperatorHasInTheBox) {
  const struct {
    const char* what;
    std::vector<SystemPort> before;
    std::function<void(PortBoxTest&)> choose;
    std::vector<SystemPort> after;
    std::string text;
    // The row that holds the text after the listing. USB0 alone is at OWN_ITEMS; once ACM0 is
    // listed ahead of it, it is at OWN_ITEMS + 1. A text that no row holds gives NO_SELECTION.
    int selected;
  } cases[] = {
      {"an item of the box's own",
       {USB0},
       [](PortBoxTest& t) { t.Window().ComboSelect(IDC_COMBO_PORT, 4); },
       {ACM0, USB0},
       "COM5",
       4},
      {"typed text",
       {},
       [](PortBoxTest& t) {
         // Empties the box first, or the typed name would join the text already there.
         t.Window().SetText(IDC_COMBO_PORT, "");
         t.Type(IDC_COMBO_PORT, "/dev/pts/3");
       },
       {USB0},
       "/dev/pts/3",
       NO_SELECTION},
      {"a port that moved down the list",
       {USB0},
       [](PortBoxTest& t) { t.Window().ComboSelect(IDC_COMBO_PORT, OWN_ITEMS); },
       {ACM0, USB0},
       "/dev/ttyUSB0",
       OWN_ITEMS + 1},
      // Still named, so Open says the device is missing rather than opening another one.
      {"a port pulled out",
       {USB0},
       [](PortBoxTest& t) { t.Window().ComboSelect(IDC_COMBO_PORT, OWN_ITEMS); },
       {ACM0},
       "/dev/ttyUSB0",
       NO_SELECTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before Start, because the cases that pick row OWN_ITEMS need the port listed by then.
    systemPorts.ports = c.before;
    Start({});
    c.choose(*this);
    systemPorts.ports = c.after;
    DropDown();
    EXPECT_EQ(Window().GetText(IDC_COMBO_PORT), c.text);
    EXPECT_EQ(Window().ComboSelectedIndex(IDC_COMBO_PORT), c.selected);
    ClickOpenCom();
    // The name that reaches the port is the text shown, even for a port that is no longer listed.
    EXPECT_EQ(port.OpenedName(), c.text);
  }
}

TEST_F(PortBoxTest, APickedPortPutsItsLocationAloneIntoTheBox) {
  systemPorts.ports = {USB0};
  OpenList();
  QAbstractItemView* list = Box()->view();
  const QModelIndex row = list->model()->index(OWN_ITEMS, 0);
  list->scrollTo(row);

  // The list is wide enough for the location and the description side by side.
  const QFontMetrics metrics(list->font());
  EXPECT_GE(list->sizeHintForColumn(0),
            metrics.horizontalAdvance(QStringLiteral("/dev/ttyUSB0")) +
                metrics.horizontalAdvance(QStringLiteral("CP2102 USB to UART Bridge Controller")));
  // The hint covers both texts, and the visible part must be no narrower than the hint, or a row
  // would be cut off.
  EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));

  // The last row, picked with the keys.
  QTest::keyClick(list, Qt::Key_End);
  // USB0 is the only system port, so End has gone to its row and Return picks it.
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 2000));
  EXPECT_EQ(Window().GetText(IDC_COMBO_PORT), "/dev/ttyUSB0");
  EXPECT_EQ(Window().ComboSelectedIndex(IDC_COMBO_PORT), OWN_ITEMS);
  EXPECT_EQ(Window().ComboSelectedText(IDC_COMBO_PORT), "/dev/ttyUSB0");
  EXPECT_TRUE(Box()->toolTip().startsWith(QStringLiteral("/dev/ttyUSB0\n")));
  ClickOpenCom();
  EXPECT_EQ(port.OpenedName(), "/dev/ttyUSB0");

  // A name of the operator's own shows whole on hover too.
  Window().SetText(IDC_COMBO_PORT, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00");
  // This name is in no row, so the tool tip is the name alone, with no second line as for the
  // picked port.
  EXPECT_EQ(Box()->toolTip(),
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00"));
}

// One adapter is selected even with a legacy port beside it, here at OWN_ITEMS + 1. With two or
// none the box stays at COM1, row 0, and a port given on the command line wins over a single
// adapter.
TEST_F(PortBoxTest, OneUsbAdapterAtStartIsSelectedInPlaceOfCom1) {
  const struct {
    const char* what;
    std::vector<SystemPort> ports;
    StartOptions options;
    std::string text;
    int selected;
  } cases[] = {
      {"one adapter beside a legacy port",
       {Legacy("/dev/ttyS4"), USB0},
       {},
       "/dev/ttyUSB0",
       OWN_ITEMS + 1},
      {"two adapters", {USB0, ACM0}, {}, "COM1", 0},
      {"no adapter", {Legacy("/dev/ttyS4")}, {}, "COM1", 0},
      {"a port on the command line", {USB0}, {"/dev/pts/7"}, "/dev/pts/7", NO_SELECTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    systemPorts.ports = c.ports;
    Start(c.options);
    EXPECT_EQ(Window().GetText(IDC_COMBO_PORT), c.text);
    EXPECT_EQ(Window().ComboSelectedIndex(IDC_COMBO_PORT), c.selected);
  }
}

// The program's own run: the window first, then the ports; the adapter is there right after.
TEST(PortBoxRun, TheRunListsThePortsOnceTheWindowIsPainted) {
  FakePortLister lister;
  lister.ports = {USB0};
  MemoryPort port;
  ConfigApp app(port, lister, std::string(APP_NAME), {});
  std::string textAtFirstPaint;
  std::string textAfter;
  // Queued before the run, so it fires once the event loop turns; the box must still show COM1
  // then.
  QTimer::singleShot(0, &app.Window(),
                     [&] { textAtFirstPaint = app.Window().GetText(IDC_COMBO_PORT); });
  // Looked at until the list has come, or for long enough on a loaded machine.
  QElapsedTimer waited;
  waited.start();
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &app.Window(), [&] {
    textAfter = app.Window().GetText(IDC_COMBO_PORT);
    // Closing the window ends the run. If the ports never come, the time limit closes it with COM1
    // still in textAfter, and the last check fails instead of the test hanging.
    if (textAfter != "COM1" || waited.elapsed() > 5000) app.Window().reject();
  });
  look.start(20);
  // Returns only after the window is closed, so both timers have to be set up before it.
  app.Run();
  EXPECT_EQ(textAtFirstPaint, "COM1");
  EXPECT_EQ(textAfter, "/dev/ttyUSB0");
}

}  // namespace
}  // namespace corvel::testing
