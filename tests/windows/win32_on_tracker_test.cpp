// The window model with the Win32 serial backend, under Wine, against the tracker-sim program on
// a pseudo-terminal that the Wine prefix maps to the COM port named by CORVEL_E2E_PORT
// (with_tracker.sh sets both up). Each test is run by its own ctest case with its own emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/config_dialog.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "serial/line_setup.h"
#include "serial/win32_serial_port.h"
#include "tests/e2e/real_time_driver.h"
#include "tests/support/headless_window.h"
#include "tests/support/log_lines.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

class Win32OnTracker : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("CORVEL_E2E_PORT");
    ASSERT_NE(name, nullptr) << "CORVEL_E2E_PORT names no port mapped to tracker-sim";
    portName = name;
  }
  void Start(int speed = 1) {
    driver = std::make_unique<RealTimeDriver>(window, speed);
    window.SetTimerSink([this](TimerId id) { dialog.OnTimer(id); });
    dialog.OnInitDialog();
  }
  // As the operator does it: the port chosen from the box's own list.
  void OpenCom() {
    const auto& items = window.Control(IDC_COMBO_PORT).items;
    const auto item = std::ranges::find(items, portName);
    ASSERT_NE(item, items.end()) << portName << " is not in the port box";
    window.SelectItem(IDC_COMBO_PORT, static_cast<int>(item - items.begin()));
    dialog.OnClicked(IDC_BTN_OPEN_COM);
    ASSERT_EQ(dialog.PortHandle(), &port) << "could not open " << portName;
  }
  // The default bound is past the exchange's give-up: by then every exchange has ended.
  bool AwaitEnd(std::chrono::milliseconds timeout = 25s) {
    return driver->RunUntil([this] { return !dialog.Exchange().awaitingReply(); }, timeout);
  }
  std::vector<std::string> Lines() const { return SplitLog(window.GetText(IDC_EDIT_LOG)); }
  std::string LastLine() const {
    const auto lines = Lines();
    return lines.empty() ? "" : lines.back();
  }

  std::string portName;
  HeadlessWindow window;
  Win32SerialPort port;
  ConfigDialog dialog{window, port, "corvel-config"};
  std::unique_ptr<RealTimeDriver> driver;
};

TEST_F(Win32OnTracker, OpensReadsInfoSetsAGroupRunsABatchAndCloses) {
  Start(2);
  OpenCom();
  EXPECT_FALSE(window.Control(IDC_BTN_OPEN_COM).enabled);
  EXPECT_TRUE(window.Control(IDC_BTN_READ_INFO).enabled);

  dialog.OnClicked(IDC_BTN_READ_INFO);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(LastLine(), "IMEI:490154203237518");

  window.Type(IDC_EDIT_DEVICE_ID, "80571924603");
  dialog.OnClicked(IDC_BTN_SET_DEVICE_ID);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Start Write Device ID :80571924603",
                                               "Write Device ID Success."}));

  window.Type(IDC_EDIT_DNS, "gps.example");
  window.Type(IDC_EDIT_DNS_PORT, "5013");
  window.SetChecked(IDC_CHK_DEVICE_ID, false);
  for (ControlId check : {IDC_CHK_PROTOCOL, IDC_CHK_TIMEZONE, IDC_CHK_DNS}) {
    window.SetChecked(check, true);
  }
  dialog.OnClicked(IDC_BTN_SET_ALL);
  ASSERT_TRUE(driver->RunUntil([this] { return !dialog.batchRunning; }, 3 * 25s));
  EXPECT_EQ(LastLine(), "All Selected Set OK.");
  EXPECT_TRUE(window.Messages().empty());

  dialog.OnClicked(IDC_BTN_CLOSE_COM);
  EXPECT_EQ(dialog.PortHandle(), nullptr);
  EXPECT_TRUE(window.Control(IDC_BTN_OPEN_COM).enabled);
  EXPECT_FALSE(window.Control(IDC_BTN_READ_INFO).enabled);
  // Closed means released: the same port opens again.
  OpenCom();
  dialog.OnClicked(IDC_BTN_READ_INFO);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(LastLine(), "IMEI:490154203237518");
}

TEST_F(Win32OnTracker, ASilentTrackerEndsInOperationFail) {
  // Twenty virtual seconds of retransmissions, eight to the real one.
  Start(8);
  OpenCom();
  dialog.OnClicked(IDC_BTN_SET_PROTOCOL);
  ASSERT_TRUE(AwaitEnd(25s));
  EXPECT_EQ(LastLine(), "Operation Fail!");
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(dialog.PortHandle(), &port);
}

TEST_F(Win32OnTracker, ALostLineClosesThePortAndEndsTheExchange) {
  Start(8);
  OpenCom();
  dialog.OnClicked(IDC_BTN_SET_PROTOCOL);
  ASSERT_TRUE(AwaitEnd());
  ASSERT_EQ(LastLine(), "Set Protocol OK.");

  // The emulator hangs up after its first reply: the next write meets a line with no far end.
  dialog.OnClicked(IDC_BTN_SET_TIMEZONE);
  ASSERT_TRUE(AwaitEnd(25s));
  ASSERT_FALSE(window.Messages().empty());
  EXPECT_EQ(window.Messages().front().text, "Send Fail!");
  EXPECT_EQ(LastLine(), "Operation Fail!");
  EXPECT_EQ(dialog.PortHandle(), nullptr);
  std::printf("the line was lost with system error %lu\n", port.LostLineError());
  EXPECT_TRUE(window.Control(IDC_BTN_OPEN_COM).enabled);
}

void Append(std::vector<std::uint8_t>& bytes, const std::optional<CommandFrame>& frame) {
  ASSERT_TRUE(frame.has_value());
  bytes.insert(bytes.end(), frame->View().begin(), frame->View().end());
}

// What the window reads in one tick is at most 200 bytes of what is waiting; the rest stays queued
// for the next ticks, in order.
TEST_F(Win32OnTracker, AReadTakesAtMostTwoHundredBytesAndLeavesTheRestQueued) {
  ASSERT_TRUE(port.Open(portName).Ok());
  ASSERT_TRUE(PrepareLine(port));
  // Twenty Read Info replies of 21 bytes and five Device ID echoes of 16: 500 bytes.
  std::vector<std::uint8_t> commands;
  std::vector<std::uint8_t> replies;
  std::vector<std::uint8_t> imeiReply{INFO_IMEI};
  for (char digit : std::string("490154203237518")) imeiReply.push_back(digit);
  for (int i = 0; i < 20; ++i) {
    Append(commands, BuildCommandFrame(CMD_READ_INFO, {}));
    Append(replies, BuildFrame(REPLY_START_1, REPLY_START_2, CMD_READ_INFO, imeiReply));
  }
  for (char last = '1'; last <= '5'; ++last) {
    std::vector<std::uint8_t> deviceId(10, '7');
    deviceId.push_back(static_cast<std::uint8_t>(last));
    Append(commands, BuildCommandFrame(CMD_DEVICE_ID, deviceId));
    Append(replies, BuildFrame(REPLY_START_1, REPLY_START_2, CMD_DEVICE_ID, deviceId));
  }
  ASSERT_EQ(replies.size(), 500u);
  ASSERT_TRUE(port.Write(commands));
  // The bound only stops a run that hangs: the emulator answers at once, the Wine server not.
  for (int wait = 0; wait < 3000 && port.BytesWaiting() < replies.size(); ++wait) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(port.BytesWaiting(), 500u);

  std::vector<std::uint8_t> received;
  for (const auto& [count, left] : {std::pair{200u, 300u}, {200u, 100u}, {100u, 0u}}) {
    std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> area{};
    const std::size_t read = port.Read(area);
    EXPECT_EQ(read, count);
    EXPECT_EQ(port.BytesWaiting(), left);
    received.insert(received.end(), area.begin(), area.begin() + static_cast<std::ptrdiff_t>(read));
  }
  EXPECT_EQ(received, replies);
}

}  // namespace
}  // namespace corvel::testing
