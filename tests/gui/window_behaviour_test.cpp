// The window at work: defaults after start, typing limits and masks, a refused field, Enter and
// Esc, timers inside a message box, the window menu and the About box, the log pane, combos.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <set>

#include "app/dialog_template.h"
#include "controls/ip_address_edit.h"
#include "corvel/build_settings.h"
#include "framework/about_dialog.h"
#include "framework/window_menu.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/expected_start.h"

namespace corvel::testing {
namespace {

QString Latin1(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

SeenBox Describe(QDialog& dialog) {
  SeenBox seen{dialog.windowTitle(), {}, QMessageBox::NoIcon};
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    seen.text = box->text();
    seen.icon = box->icon();
  }
  return seen;
}

using WindowBehaviourTest = WindowTest;

TEST_F(WindowBehaviourTest, StartShowsTheDefaultsWithOnlyExitAndOpenComEnabled) {
  const auto texts = ExpectedStartTexts();
  for (const auto& [id, text] : texts) {
    EXPECT_EQ(Window().GetText(id), text) << "id " << id;
  }
  EXPECT_EQ(Window().ComboSelectedIndex(IDC_COMBO_PORT), 0);
  EXPECT_EQ(Window().GetAddress(IDC_IPADDR_SERVER), build_settings::DEFAULT_SERVER_IP);

  std::set<ControlId> enabledButtons;
  for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
    if (row.kind == ControlKind::CheckBox) {
      EXPECT_FALSE(Window().IsChecked(row.id)) << row.id;
    }
    if (row.kind == ControlKind::PushButton && Control(row.id)->isEnabled()) {
      enabledButtons.insert(row.id);
    }
  }
  EXPECT_EQ(enabledButtons, (std::set<ControlId>{IDCANCEL, IDC_BTN_OPEN_COM}));
  EXPECT_EQ(Focus(), Control(IDCANCEL));
  EXPECT_FALSE(Control(IDC_COMBO_MONITOR_MODE)->isVisible());
  EXPECT_FALSE(Window().windowIcon().isNull());
}

TEST_F(WindowBehaviourTest, TypingIsHeldToDigitsAndLengthLimits) {
  const struct {
    ControlId id;
    QString typed;
    QString kept;
  } cases[] = {
      {IDC_EDIT_DEVICE_ID, "12ab3-45678901234", "12345678901"},
      {IDC_EDIT_DEVICE_PASSWORD, "abcdefgh", "abcdef"},
      {IDC_EDIT_AUTH1, "+8613800000000000999", "+8613800000000000"},
      {IDC_EDIT_AUTH3, "123456789012345678", "12345678901234567"},
      {IDC_EDIT_DNS, "tracker.example.com.cn:xyz", "tracker.example.com.cn:"},
      {IDC_EDIT_APN, QString(40, QLatin1Char('a')), QString(40, QLatin1Char('a'))},
  };
  for (const auto& c : cases) {
    Window().SetText(c.id, "");
    Type(c.id, c.typed);
    EXPECT_EQ(Latin1(Window().GetText(c.id)), c.kept) << "id " << c.id;
  }
}

TEST_F(WindowBehaviourTest, PasswordEditsShowOnlyMasks) {
  for (ControlId id : {IDC_EDIT_GPRS_PASS, IDC_EDIT_DEVICE_PASSWORD}) {
    Window().SetText(id, "");
    Type(id, "s3cret");
    auto* edit = As<QLineEdit>(id);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->displayText(), QStringLiteral("******"));
    EXPECT_EQ(Window().GetText(id), "s3cret");
  }
}

TEST_F(WindowBehaviourTest, RefusedFieldShowsItsPromptThenHoldsFocusWithTextSelected) {
  const struct {
    ControlId id;
    QString text;
    QString prompt;
  } cases[] = {
      {IDC_EDIT_INTERVAL, "3", QStringLiteral("“请填入一个在5和1440之间的整数。”")},
      {IDC_EDIT_SERVER_PORT, "8o", QStringLiteral("“请填入一个正整数。”")},
      {IDC_EDIT_TIMEZONE, "12.5", QStringLiteral("“请填入一个在-12和12之间的数字。”")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Start({});
    Window().SetText(c.id, "");
    Type(c.id, c.text);
    SeenBox seen;
    ModalWatcher watcher([&](QDialog& box) { seen = Describe(box); });
    Key(Qt::Key_Return);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(seen.caption, QStringLiteral("corvel-config"));
    EXPECT_EQ(seen.text, c.prompt);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(Window().isVisible());
    // The offscreen platform has no window manager to hand activation back after the box.
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    EXPECT_EQ(Focus(), Control(c.id));
    EXPECT_EQ(As<QLineEdit>(c.id)->selectedText(), c.text);
  }
}

TEST_F(WindowBehaviourTest, ADnsPortAbove65535IsRefusedBeforeAnythingIsSent) {
  QTest::mouseClick(Control(IDC_BTN_OPEN_COM), Qt::LeftButton);
  ASSERT_TRUE(port.IsOpen());
  Window().SetText(IDC_EDIT_DNS, "");
  Type(IDC_EDIT_DNS, "track.example.com");
  Window().SetText(IDC_EDIT_DNS_PORT, "");
  Type(IDC_EDIT_DNS_PORT, "65536");
  ASSERT_EQ(Window().GetText(IDC_EDIT_DNS_PORT), "65536");
  SeenBox seen;
  ModalWatcher watcher([&](QDialog& box) { seen = Describe(box); });
  QTest::mouseClick(Control(IDC_BTN_SET_DNS), Qt::LeftButton);
  ASSERT_TRUE(watcher.Seen());
  EXPECT_EQ(seen.caption, QStringLiteral("corvel-config"));
  EXPECT_EQ(seen.text, QStringLiteral("DNS Port Must Be 0-65535!"));
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_TRUE(port.Writes().empty());
}

TEST_F(WindowBehaviourTest, EnterWithEveryFieldValidEndsTheWindow) {
  Control(IDC_EDIT_APN)->setFocus();
  Key(Qt::Key_Enter);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(Window().result(), IDOK);
}

TEST_F(WindowBehaviourTest, EnterOnAFocusedButtonClicksIt) {
  Control(IDC_BTN_OPEN_COM)->setFocus();
  Key(Qt::Key_Return);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_TRUE(port.IsOpen());
  EXPECT_TRUE(Control(IDC_BTN_CLOSE_COM)->isEnabled());
}

TEST_F(WindowBehaviourTest, CancelEndsAtOnceAndReleasesTheOpenPort) {
  const std::function<void(WindowTest&)> cancels[] = {
      [](WindowTest& t) { t.Key(Qt::Key_Escape); },
      [](WindowTest& t) { t.Window().close(); },  // the close box
      [](WindowTest& t) { QTest::mouseClick(t.Control(IDCANCEL), Qt::LeftButton); },
  };
  for (const auto& cancel : cancels) {
    Start({});
    // A field that would be refused: cancelling reads nothing, so no prompt holds the window.
    Window().SetText(IDC_EDIT_INTERVAL, "3");
    QTest::mouseClick(Control(IDC_BTN_OPEN_COM), Qt::LeftButton);
    ASSERT_TRUE(port.IsOpen());
    cancel(*this);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Window().result(), IDCANCEL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.IsOpen(); }, 2000));
  }
}

TEST_F(WindowBehaviourTest, PollTimerKeepsTickingWhileAMessageBoxIsOpen) {
  QTest::mouseClick(Control(IDC_BTN_OPEN_COM), Qt::LeftButton);
  QTest::mouseClick(Control(IDC_BTN_READ_INFO), Qt::LeftButton);
  ASSERT_EQ(port.Writes().size(), 1u);
  // No tracker answers: only the poll, ticking inside the box, can write the frame again.
  ModalWatcher watcher([](QDialog&) {}, [&] { return port.Writes().size() >= 2; });
  Window().MessageBox({"waiting", APP_NAME, ""});
  EXPECT_TRUE(watcher.Seen());
  EXPECT_FALSE(watcher.TimedOut());
  EXPECT_GE(port.Writes().size(), 2u);
  EXPECT_EQ(port.Writes()[1], port.Writes()[0]);
}

TEST_F(WindowBehaviourTest, AFailedOpenSaysWhyUnderTheFixedMessage) {
  port.FailOpen(
      OpenError::NoPermission,
      "No permission to open /dev/ttyUSB0. The user alice is not in the group <dialout>.");
  QString text, detail;
  ModalWatcher watcher([&](QDialog& box) {
    auto* message = qobject_cast<QMessageBox*>(&box);
    ASSERT_NE(message, nullptr);
    text = message->text();
    detail = QTextDocumentFragment::fromHtml(message->informativeText()).toPlainText();
  });
  QTest::mouseClick(As<QPushButton>(IDC_BTN_OPEN_COM), Qt::LeftButton);
  ASSERT_TRUE(watcher.Seen());
  EXPECT_EQ(text, QStringLiteral("Open COM Fail!"));
  // Shown as written: the angle brackets are text, not markup.
  EXPECT_EQ(detail, QStringLiteral("No permission to open /dev/ttyUSB0. The user alice is not in "
                                   "the group <dialout>."));
}

TEST_F(WindowBehaviourTest, WindowMenuOpensTheAboutBox) {
  const std::function<void(WindowTest&)> openers[] = {
      [](WindowTest& t) { t.Key(Qt::Key_Space, Qt::AltModifier); },
      [](WindowTest& t) {  // a right click on the window's background
        QTest::mouseClick(t.Window().windowHandle(), Qt::RightButton, {}, QPoint(3, 3));
      },
  };
  for (const auto& open : openers) {
    Start({});
    QMenu* menu = Window().Menu().Menu();
    open(*this);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    QAction* about = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QString::fromUtf8(ABOUT_MENU_TEXT.data())) about = action;
    }
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->data().toUInt(), IDM_ABOUTBOX);
    menu->hide();

    QString caption, text, okCaption;
    bool okIsDefault = false;
    ModalWatcher watcher([&](QDialog& box) {
      caption = box.windowTitle();
      if (auto* aboutBox = qobject_cast<AboutDialog*>(&box)) {
        text = aboutBox->Text()->text();
        okCaption = aboutBox->OkButton()->text();
        okIsDefault = aboutBox->OkButton()->isDefault();
      }
    });
    about->trigger();
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(caption, QStringLiteral("关于 Corvel Config"));
    EXPECT_EQ(text, QStringLiteral("Corvel Config V1.1"));
    EXPECT_EQ(okCaption, QStringLiteral("确定"));
    EXPECT_TRUE(okIsDefault);
    EXPECT_TRUE(Window().isVisible());
  }
}

TEST_F(WindowBehaviourTest, AboutCommandIgnoresTheLowFourBits) {
  int opened = 0;
  for (unsigned id : {16u, 17u, 31u, 64u}) {
    ModalWatcher watcher([&](QDialog& box) { opened += qobject_cast<AboutDialog*>(&box) ? 1 : 0; });
    Window().OnSysCommand(id);
  }
  EXPECT_EQ(opened, 3);
}

TEST_F(WindowBehaviourTest, LogPaneKeepsCrLfLinesUnwrappedWithTheLastLineInView) {
  auto* pane = As<QPlainTextEdit>(IDC_EDIT_LOG);
  EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_FALSE(pane->isReadOnly());

  Window().SetText(IDC_EDIT_LOG, "first\r\nsecond");
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("first\nsecond"));
  pane->setFocus();
  pane->moveCursor(QTextCursor::End);
  QTest::keyClick(pane, Qt::Key_Return, Qt::ControlModifier);  // a line of the operator's own
  QTest::keyClicks(pane, "typed");
  EXPECT_EQ(Window().GetText(IDC_EDIT_LOG), "first\r\nsecond\r\ntyped");
  EXPECT_TRUE(Window().isVisible());

  for (int i = 0; i < 60; ++i) Model().AppendLog("Start Write Device ID :" + std::to_string(i));
  QScrollBar* bar = pane->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(Window().GetText(IDC_EDIT_LOG).ends_with("\r\nStart Write Device ID :59"));
}

TEST_F(WindowBehaviourTest, TypedPortNameStaysOutOfTheListAndIsOpened) {
  auto* combo = As<QComboBox>(IDC_COMBO_PORT);
  Window().SetText(IDC_COMBO_PORT, "");
  Type(IDC_COMBO_PORT, "/dev/ttyUSB0");
  Key(Qt::Key_Tab);
  EXPECT_EQ(combo->count(), 23);
  EXPECT_EQ(Window().ComboSelectedIndex(IDC_COMBO_PORT), NO_SELECTION);
  QTest::mouseClick(Control(IDC_BTN_OPEN_COM), Qt::LeftButton);
  EXPECT_EQ(port.OpenedName(), "/dev/ttyUSB0");

  auto* protocols = As<QComboBox>(IDC_COMBO_PROTOCOL);
  ASSERT_EQ(protocols->count(), 2);
  EXPECT_EQ(protocols->itemText(0), "TCP");
  EXPECT_EQ(protocols->itemText(1), "UDP");
}

TEST_F(WindowBehaviourTest, PortOptionPutsTheNameIntoThePortBox) {
  Start(StartOptions{"/dev/pts/7"});
  EXPECT_EQ(Window().GetText(IDC_COMBO_PORT), "/dev/pts/7");
  QTest::mouseClick(Control(IDC_BTN_OPEN_COM), Qt::LeftButton);
  EXPECT_EQ(port.OpenedName(), "/dev/pts/7");
}

}  // namespace
}  // namespace corvel::testing
