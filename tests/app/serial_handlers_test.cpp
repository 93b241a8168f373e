/*
 * Drives the port buttons and a command through a recording port, then checks the order of the
 * port calls, the message boxes, the log and which buttons are enabled. The port can be told to
 * fail on opening, on configuring or on writing, and each failure leaves the dialog in a different
 * state. Poll ticks are run by the test, so a timeout is reached without real waiting.
 */
#include <gtest/gtest.h>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

using SerialHandlers = DialogFixture;

constexpr std::array<ControlId, 15> COMMAND_BUTTONS = {
    IDC_BTN_SET_DEVICE_ID, IDC_BTN_READ_INFO,      IDC_BTN_SET_ADDR_PORT,   IDC_BTN_SET_INTERVAL,
    IDC_BTN_SET_APN,       IDC_BTN_SET_GPRS_LOGIN, IDC_BTN_SET_TIMEZONE,    IDC_BTN_SET_PROTOCOL,
    IDC_BTN_SET_PASSWORD,  IDC_BTN_SET_AUTH1,      IDC_BTN_SET_AUTH2,       IDC_BTN_SET_AUTH3,
    IDC_BTN_SET_ALL,       IDC_BTN_SET_DNS,        IDC_BTN_SET_MONITOR_MODE};

// Open Com and the other buttons exclude each other: it is enabled exactly when they are not.
void ExpectPortButtons(const HeadlessWindow& window, bool open) {
  EXPECT_EQ(window.Control(IDC_BTN_OPEN_COM).enabled, !open);
  EXPECT_EQ(window.Control(IDC_BTN_CLOSE_COM).enabled, open);
  for (ControlId id : COMMAND_BUTTONS) EXPECT_EQ(window.Control(id).enabled, open) << id;
}

TEST_F(SerialHandlers, OpenComConfiguresTheLineAndEnablesTheCommands) {
  // List indexes start at 0, so item 11 is COM12.
  window.SelectItem(IDC_COMBO_PORT, 11);
  OpenPort();
  EXPECT_EQ(port.OpenedName(), "COM12");
  EXPECT_EQ(port.Calls(),
            (std::vector<std::string>{"open COM12", "input queue 4096", "purge",
                                      "write timeout 2 ms per byte", "configure", "dtr on"}));
  const LineSettings s = *port.Settings();
  EXPECT_EQ(s.baudRate, 9600u);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, Parity::None);
  EXPECT_EQ(s.stopBits, StopBits::One);
  EXPECT_EQ(s.flowControl, FlowControl::None);
  EXPECT_TRUE(s.dtrOn && s.rtsOn);
  EXPECT_EQ(dialog.PortHandle(), &port);
  ExpectPortButtons(window, true);
  // Enabled does not mean shown: this button was enabled with the others but stays hidden.
  EXPECT_FALSE(window.Control(IDC_BTN_SET_MONITOR_MODE).visible);
}

TEST_F(SerialHandlers, ATypedNameIsOpenedAsGiven) {
  // The spaces around the name are dropped before opening.
  window.Type(IDC_COMBO_PORT, " /dev/pts/7 ");
  OpenPort();
  EXPECT_EQ(port.OpenedName(), "/dev/pts/7");
}

TEST_F(SerialHandlers, AFailedOpenLeavesNoPortAndExplains) {
  port.FailOpen(OpenError::NoPermission, "No permission to open /dev/ttyS0.");
  OpenPort();
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "Open COM Fail!");
  EXPECT_EQ(window.Messages()[0].detail, "No permission to open /dev/ttyS0.");
  EXPECT_EQ(window.Messages()[0].caption, APP_NAME);
  EXPECT_EQ(dialog.PortHandle(), nullptr);
  ExpectPortButtons(window, false);
}

TEST_F(SerialHandlers, RefusedSettingsKeepThePortUntilTheNextOpen) {
  port.FailConfigure(true);
  OpenPort();
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Connect COM Fail!"});
  // The dialog still holds the opened port, yet the buttons look closed so that Open Com can be
  // tried again.
  EXPECT_EQ(dialog.PortHandle(), &port);
  ExpectPortButtons(window, false);

  port.FailConfigure(false);
  OpenPort();
  // The search below starts one past the beginning to skip the first "open COM1".
  const auto& calls = port.Calls();
  // The half-open port is released in full before the second open.
  const auto second = std::find(calls.begin() + 1, calls.end(), "open COM1");
  ASSERT_NE(second, calls.end());
  EXPECT_EQ(std::vector<std::string>(second - 3, second),
            (std::vector<std::string>{"dtr off", "purge", "close"}));
  ExpectPortButtons(window, true);
}

TEST_F(SerialHandlers, CloseComReleasesTheHandleAloneAndCanReopen) {
  OpenPort();
  // This clears the written frames but not the call list, which the checks below still use.
  port.ClearWrites();
  Click(IDC_BTN_CLOSE_COM);
  EXPECT_EQ(port.Calls().back(), "close");
  EXPECT_EQ(port.Calls()[port.Calls().size() - 2], "dtr on");  // no DTR drop, no purge
  ExpectPortButtons(window, false);
  OpenPort();
  EXPECT_EQ(port.OpenCount(), 2);
  ExpectPortButtons(window, true);
}

TEST_F(SerialHandlers, CloseComEndsAnAwaitedExchangeSilently) {
  OpenPort();
  Click(IDC_BTN_READ_INFO);
  Click(IDC_BTN_CLOSE_COM);
  // At 100 ms a tick this is 25 s, beyond the 201 ticks after which an unanswered exchange gives
  // up.
  PollTicks(250);
  EXPECT_EQ(port.Writes().size(), 1u);  // no retransmission
  EXPECT_EQ(Log(), std::vector<std::string>{"Start Read Device Info ..."});
  // Closing leaves the last command on record, although it is not sent again.
  EXPECT_EQ(dialog.Exchange().pendingCommand(), CMD_READ_INFO);
}

TEST_F(SerialHandlers, AFailedWriteShowsSendFailAndTheExchangeRunsOn) {
  OpenPort();
  port.FailWrites(true);
  Click(IDC_BTN_READ_INFO);
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Send Fail!"});
  EXPECT_TRUE(dialog.Exchange().awaitingReply());
  PollTicks(201);
  // The first write and its 33 retransmissions each fail, with one box apiece.
  EXPECT_EQ(window.Messages().size(), 1u + 33u);  // one per retransmission
  EXPECT_EQ(LastLogLine(), "Operation Fail!");
}

TEST_F(SerialHandlers, ReadPortTakesAtMostTheMaximumAndLeavesTheRest) {
  OpenPort();
  port.QueueInput(Bytes(500, 0x11));
  std::array<std::uint8_t, 200> buffer{};
  EXPECT_EQ(dialog.ReadPort(buffer), 200u);
  EXPECT_EQ(port.Queued(), 300u);
  EXPECT_EQ(dialog.ReadPort(buffer), 200u);
  EXPECT_EQ(dialog.ReadPort(buffer), 100u);
  // An empty queue gives 0 after 200 + 200 + 100 = 500 bytes.
  EXPECT_EQ(dialog.ReadPort(buffer), 0u);
}

}  // namespace
}  // namespace corvel::testing
