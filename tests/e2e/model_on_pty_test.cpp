// The window model with the Qt serial backend, through a real pseudo-terminal, against the
// tracker-sim program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/config_dialog.h"
#include "serial/qt_serial_port.h"
#include "tests/e2e/real_time_driver.h"
#include "tests/support/headless_window.h"
#include "tests/support/log_lines.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> LogLines(const HeadlessWindow& window) {
  return SplitLog(window.GetText(IDC_EDIT_LOG));
}

class ModelOnPty : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> simArgs, int speed = 1) {
    sim = std::make_unique<TrackerSimProcess>(std::move(simArgs));
    ASSERT_TRUE(sim->Started());
    driver = std::make_unique<RealTimeDriver>(window, speed);
    window.SetTimerSink([this](TimerId id) { dialog.OnTimer(id); });
    dialog.OnInitDialog();
    OpenCom(sim->PortPath());
  }
  void OpenCom(const std::string& path) {
    window.Type(IDC_COMBO_PORT, path);
    dialog.OnClicked(IDC_BTN_OPEN_COM);
    ASSERT_EQ(dialog.PortHandle(), &port) << "could not open " << path;
  }
  // The default bound is past the exchange's give-up: by then every exchange has ended.
  bool AwaitEnd(std::chrono::milliseconds timeout = 25s) {
    return driver->RunUntil([this] { return !dialog.Exchange().awaitingReply(); }, timeout);
  }
  std::string LastLine() const {
    const auto lines = LogLines(window);
    return lines.empty() ? "" : lines.back();
  }

  HeadlessWindow window;
  QtSerialPort port;
  ConfigDialog dialog{window, port, "corvel-config"};
  std::unique_ptr<TrackerSimProcess> sim;
  std::unique_ptr<RealTimeDriver> driver;
};

TEST_F(ModelOnPty, SetsTheDeviceIdAndReadsTheImei) {
  Start({"--imei", "490154203237518", "--pace"});
  window.Type(IDC_EDIT_DEVICE_ID, "80571924603");
  dialog.OnClicked(IDC_BTN_SET_DEVICE_ID);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(LogLines(window), (std::vector<std::string>{"Start Write Device ID :80571924603",
                                                        "Write Device ID Success."}));
  EXPECT_TRUE(sim->WaitForLine(
      [](const std::string& l) {
        return l == "-> AA 55 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A";
      },
      10s));

  dialog.OnClicked(IDC_BTN_READ_INFO);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(LastLine(), "IMEI:490154203237518");
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(ModelOnPty, ABatchOfThreeGroupsEndsWithAllSelectedSetOk) {
  Start({"--pace"}, 2);
  window.Type(IDC_EDIT_DNS, "gps.example");
  window.Type(IDC_EDIT_DNS_PORT, "5013");
  for (ControlId check : {IDC_CHK_DEVICE_ID, IDC_CHK_PROTOCOL, IDC_CHK_DNS}) {
    window.SetChecked(check, true);
  }
  dialog.OnClicked(IDC_BTN_SET_ALL);
  ASSERT_TRUE(driver->RunUntil([this] { return !dialog.batchRunning; }, 3 * 25s));
  EXPECT_EQ(LastLine(), "All Selected Set OK.");
  EXPECT_EQ(LogLines(window).size(), 7u);
  // The emulator keeps what it was sent.
  EXPECT_TRUE(sim->WaitForLine(
      [](const std::string& l) {
        return l.rfind("settings:", 0) == 0 && l.find("gps.example") != std::string::npos &&
               l.find("5013") != std::string::npos;
      },
      10s));
}

TEST_F(ModelOnPty, AHangUpGivesSendFailThenOperationFailAndTheLineComesBack) {
  const auto link =
      std::filesystem::temp_directory_path() / ("corvel-e2e-" + std::to_string(getpid()));
  // The line drops a moment after the first reply and comes back three seconds later.
  Start({"--hangup-after", "1", "--back-after-ms", "3000", "--link", link.string()}, 8);
  dialog.OnClicked(IDC_BTN_SET_PROTOCOL);
  ASSERT_TRUE(AwaitEnd());
  ASSERT_EQ(LastLine(), "Set Protocol OK.");

  const auto cpuBefore = ProcessCpuSeconds(getpid());
  ASSERT_TRUE(cpuBefore.has_value());
  const auto wallStart = std::chrono::steady_clock::now();
  dialog.OnClicked(IDC_BTN_SET_TIMEZONE);
  ASSERT_TRUE(AwaitEnd(25s));
  // And a second more of the line down (it is back after three): the exchange alone ends in a
  // quarter of a second, too short a window for CPU time counted in 10 ms ticks, where one tick
  // more is four per cent. A port left open in its error state would spin all along.
  driver->RunFor(8s);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const auto cpuAfter = ProcessCpuSeconds(getpid());
  ASSERT_TRUE(cpuAfter.has_value());
  const double cpu = *cpuAfter - *cpuBefore;

  std::printf(
      "unplugged: %zu \"Send Fail!\" boxes, %.2f %% of a core over %.1f s (%.1f s virtual)\n",
      window.Messages().size(), 100.0 * cpu / wall, wall, wall * 8);
  EXPECT_EQ(LastLine(), "Operation Fail!");
  ASSERT_FALSE(window.Messages().empty());
  for (const auto& m : window.Messages()) EXPECT_EQ(m.text, "Send Fail!");
  EXPECT_EQ(window.MaxOpenBoxes(), 1);
  // Eight virtual seconds to the real one: the budget of 1 % scales with it.
  EXPECT_LT(cpu / wall, 0.01 * 8) << "cpu " << cpu << " s over " << wall << " s";

  ASSERT_TRUE(
      sim->WaitForLine([](const std::string& l) { return l.rfind("PORT ", 0) == 0; }, 15s, 1));
  dialog.OnClicked(IDC_BTN_CLOSE_COM);
  OpenCom(link.string());
  window.ClearMessages();
  dialog.OnClicked(IDC_BTN_READ_INFO);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(LastLine(), "IMEI:356938035643809");
  EXPECT_TRUE(window.Messages().empty());
}

}  // namespace
}  // namespace corvel::testing
