// The real window, clicked as an operator clicks it, with the Qt serial port on a pseudo-terminal
// and the tracker-sim program on the other side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "framework/config_app.h"
#include "serial/qt_port_list.h"
#include "serial/qt_serial_port.h"
#include "tests/support/frame_runs.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

class WindowOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<TrackerSimProcess>(
        std::vector<std::string>{"--imei", "861234567890123", "--pace"});
    ASSERT_TRUE(sim->Started());
    app = std::make_unique<ConfigApp>(port, portLister, "corvel-config",
                                      StartOptions{.portName = sim->PortPath()});
    app->Initialise();
    app->Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->Window()));
  }
  void TearDown() override {
    app->Window().Destroy();
    app.reset();
  }

  template <typename W>
  W* Control(ControlId id) {
    return qobject_cast<W*>(app->Window().Control(id));
  }
  void Click(ControlId id) {
    auto* button = Control<QAbstractButton>(id);
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void Type(ControlId id, const QString& text) {
    auto* edit = Control<QLineEdit>(id);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  QStringList Log() {
    return Control<QPlainTextEdit>(IDC_EDIT_LOG)->toPlainText().split('\n', Qt::SkipEmptyParts);
  }
  // The bound is past the exchange's give-up: by then every exchange has ended, answered or not.
  bool WaitForLastLine(const QString& line, int ms = 25'000) {
    return QTest::qWaitFor([&] { return !Log().isEmpty() && Log().last() == line; }, ms);
  }

  std::unique_ptr<TrackerSimProcess> sim;
  QtSerialPort port;
  QtPortLister portLister;
  std::unique_ptr<ConfigApp> app;
};

TEST_F(WindowOnPty, ConfiguresTheEmulatorWithTheMouse) {
  Click(IDC_BTN_OPEN_COM);
  ASSERT_TRUE(Control<QPushButton>(IDC_BTN_CLOSE_COM)->isEnabled());

  Click(IDC_BTN_SET_DEVICE_ID);
  ASSERT_TRUE(WaitForLastLine("Write Device ID Success.")) << Log().join(" | ").toStdString();

  Click(IDC_BTN_READ_INFO);
  ASSERT_TRUE(WaitForLastLine("IMEI:861234567890123")) << Log().join(" | ").toStdString();

  Type(IDC_EDIT_AUTH1, "13800138000");
  Type(IDC_EDIT_DNS, "trk.example");
  for (ControlId check : {IDC_CHK_AUTH1, IDC_CHK_TIMEZONE, IDC_CHK_DNS}) {
    QTest::mouseClick(Control<QCheckBox>(check), Qt::LeftButton, {}, QPoint(4, 4));
  }
  Click(IDC_BTN_SET_ALL);
  EXPECT_EQ(Control<QPushButton>(IDC_BTN_SET_ALL)->text(), "Stop Set");
  ASSERT_TRUE(WaitForLastLine("All Selected Set OK.", 40'000)) << Log().join(" | ").toStdString();
  EXPECT_EQ(Log(), (QStringList{"Set Time Zone 8.000000 Hour ...", "Set Time Zone OK.",
                                "Set First Authorized Number...", "Set Auth Number OK.",
                                "Set DNS and PORT ...", "Set Server DNS and PORT OK.",
                                "All Selected Set OK."}));

  // The emulator's record holds exactly the commands that were sent, in order. A command may
  // have gone out again, the same bytes back to back, when its reply came late on a busy
  // machine: that is one command sent more than once, within the tries an exchange has.
  const auto runs = CollapseRepeats(FramesReceived(sim->Lines()));
  std::vector<std::string> commands;
  for (const FrameRun& run : runs) {
    commands.push_back(run.frame.substr(0, 11));
    EXPECT_LE(run.count, MAX_TRIES) << run;
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"AA 55 0C 01", "AA 55 01 E0", "AA 55 02 D3",
                                                "AA 55 0E D1", "AA 55 0F E8"}));
  EXPECT_TRUE(sim->WaitForLine(
      [](const std::string& l) {
        return l.rfind("settings:", 0) == 0 && l.find("13800138000") != std::string::npos &&
               l.find("trk.example") != std::string::npos;
      },
      10s));
}

}  // namespace
}  // namespace corvel::testing
