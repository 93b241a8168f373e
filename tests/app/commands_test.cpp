/*
 * Drives the configuration dialog through a headless window and an in-memory port, and checks what
 * each command sends, logs and refuses. Tables pair the typed input and the button with the
 * expected frame or message, so one loop covers many commands. Accepted commands must leave one
 * frame on the port and an exchange awaiting its reply; refused ones must send nothing. The
 * refusal table runs twice, once outside a batch and once inside, because the log and the batch
 * state have to end differently.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

class Commands : public DialogFixture {
 protected:
  // Overriding SetUp replaces the fixture's own, so it is called explicitly, and before the port
  // is opened.
  void SetUp() override {
    DialogFixture::SetUp();
    OpenPort();
  }
};

// The enter step types only what differs from the dialog's defaults. An empty one tests the
// defaults themselves: the APN frame carries "cmnet" without anything being typed.
struct CommandCase {
  const char* name;
  std::function<void(HeadlessWindow&)> enter;
  ControlId button;
  Bytes frame;
  std::string logLine;
};

TEST_F(Commands, EachButtonSendsItsFrameAndLogsItsLine) {
  // Each frame is AA 55, a length, the command byte, the payload and a check byte. The length
  // counts command and payload: 0x0C is 1 + 11 for the device ID. The check byte is the low byte
  // of the sum from the length on: 0x01 + 0xE0 = 0xE1 for the read, while the device ID's sum
  // 0x24A leaves 0x4A. The authorized numbers carry an index from 0 and end in a zero byte, so an
  // empty one is still a valid frame of length 3.
  const std::vector<CommandCase> cases = {
      {"device id", [](HeadlessWindow& w) { w.Type(IDC_EDIT_DEVICE_ID, "80571924603"); },
       IDC_BTN_SET_DEVICE_ID,
       Hex({0xAA, 0x55, 0x0C, 0x01, 0x38, 0x30, 0x35, 0x37, 0x31, 0x39, 0x32, 0x34, 0x36, 0x30,
            0x33, 0x4A}),
       "Start Write Device ID :80571924603"},
      {"address and port",
       [](HeadlessWindow& w) {
         // The address goes out in reading order and the port high byte first: 9903 is 26 AF. The
         // sum is 0x251, so the check byte is 0x51.
         w.SetAddress(IDC_IPADDR_SERVER, {192, 168, 1, 10});
         w.Type(IDC_EDIT_SERVER_PORT, "9903");
       },
       IDC_BTN_SET_ADDR_PORT,
       Hex({0xAA, 0x55, 0x07, 0x02, 0xC0, 0xA8, 0x01, 0x0A, 0x26, 0xAF, 0x51}),
       "Start Wirte IP:192.168.1.10Port:9903 ..."},
      {"data interval", [](HeadlessWindow&) {}, IDC_BTN_SET_INTERVAL,
       Hex({0xAA, 0x55, 0x05, 0x03, 0x05, 0xA0, 0x02, 0x1C, 0xCB}),
       "Set data interval: 1440, start time:540 ..."},
      {"read info", [](HeadlessWindow&) {}, IDC_BTN_READ_INFO, Hex({0xAA, 0x55, 0x01, 0xE0, 0xE1}),
       "Start Read Device Info ..."},
      {"apn", [](HeadlessWindow&) {}, IDC_BTN_SET_APN,
       Hex({0xAA, 0x55, 0x07, 0xCB, 0x05, 0x63, 0x6D, 0x6E, 0x65, 0x74, 0xEE}), "Set GPRS APN ..."},
      {"gprs login",
       [](HeadlessWindow& w) {
         // Each text is preceded by its own length, so the frame's length is 1 + 1 + 4 + 1 + 4 =
         // 0x0B.
         w.Type(IDC_EDIT_GPRS_USER, "user");
         w.Type(IDC_EDIT_GPRS_PASS, "pass");
       },
       IDC_BTN_SET_GPRS_LOGIN,
       Hex({0xAA, 0x55, 0x0B, 0xCC, 0x04, 0x75, 0x73, 0x65, 0x72, 0x04, 0x70, 0x61, 0x73, 0x73,
            0x55}),
       "Set GPRS User Name and Password ..."},
      {"protocol tcp", [](HeadlessWindow&) {}, IDC_BTN_SET_PROTOCOL,
       Hex({0xAA, 0x55, 0x02, 0xD2, 0x01, 0xD5}), "Set TCP Protocol ..."},
      {"protocol udp", [](HeadlessWindow& w) { w.SelectItem(IDC_COMBO_PROTOCOL, 1); },
       IDC_BTN_SET_PROTOCOL, Hex({0xAA, 0x55, 0x02, 0xD2, 0x02, 0xD6}), "Set UDP Protocol ..."},
      {"protocol typed text is udp", [](HeadlessWindow& w) { w.Type(IDC_COMBO_PROTOCOL, "tcp"); },
       IDC_BTN_SET_PROTOCOL, Hex({0xAA, 0x55, 0x02, 0xD2, 0x02, 0xD6}), "Set UDP Protocol ..."},
      {"time zone 8", [](HeadlessWindow&) {}, IDC_BTN_SET_TIMEZONE,
       Hex({0xAA, 0x55, 0x02, 0xD3, 0x10, 0xE5}), "Set Time Zone 8.000000 Hour ..."},
      {"time zone -5.5", [](HeadlessWindow& w) { w.Type(IDC_EDIT_TIMEZONE, "-5.5"); },
       IDC_BTN_SET_TIMEZONE, Hex({0xAA, 0x55, 0x02, 0xD3, 0x6F, 0x44}),
       "Set Time Zone -5.500000 Hour ..."},
      {"device password", [](HeadlessWindow& w) { w.Type(IDC_EDIT_DEVICE_PASSWORD, "123456"); },
       IDC_BTN_SET_PASSWORD,
       Hex({0xAA, 0x55, 0x07, 0xD4, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x10}),
       "Set Device Password ..."},
      {"first auth number", [](HeadlessWindow& w) { w.Type(IDC_EDIT_AUTH1, "97031"); },
       IDC_BTN_SET_AUTH1,
       Hex({0xAA, 0x55, 0x08, 0xD1, 0x00, 0x39, 0x37, 0x30, 0x33, 0x31, 0x00, 0xDD}),
       "Set First Authorized Number..."},
      {"second auth number", [](HeadlessWindow& w) { w.Type(IDC_EDIT_AUTH2, "5"); },
       IDC_BTN_SET_AUTH2, Hex({0xAA, 0x55, 0x04, 0xD1, 0x01, 0x35, 0x00, 0x0B}),
       "Set Second Authorized Number..."},
      {"empty third auth number", [](HeadlessWindow&) {}, IDC_BTN_SET_AUTH3,
       Hex({0xAA, 0x55, 0x03, 0xD1, 0x02, 0x00, 0xD6}), "Set Third Authorized Number..."},
      {"dns",
       [](HeadlessWindow& w) {
         // The port comes before the name, high byte first (8080 is 1F 90), and only the name has
         // a length byte.
         w.Type(IDC_EDIT_DNS, "abc");
         w.Type(IDC_EDIT_DNS_PORT, "8080");
       },
       IDC_BTN_SET_DNS, Hex({0xAA, 0x55, 0x07, 0xE8, 0x1F, 0x90, 0x03, 0x61, 0x62, 0x63, 0xC7}),
       "Set DNS and PORT ..."},
  };
  // The cases share one dialog, so what one enters stays for the next. The TCP case relies on the
  // untouched protocol list and has to run before the case that selects item 1. Text typed into
  // that list, even "tcp", goes out as 0x02, the same byte as UDP.
  for (const auto& c : cases) {
    port.ClearWrites();
    c.enter(window);
    // Old text in the pane makes the comparison below also prove that the command emptied it.
    window.SetText(IDC_EDIT_LOG, "earlier lines");
    Click(c.button);
    ASSERT_EQ(port.Writes().size(), 1u) << c.name;
    EXPECT_EQ(port.Writes()[0], c.frame) << c.name;
    EXPECT_EQ(Log(), std::vector<std::string>{c.logLine}) << c.name;
    EXPECT_TRUE(dialog.Exchange().awaitingReply()) << c.name;
    // Index 3 is the command byte, after the two header bytes and the length.
    EXPECT_EQ(dialog.Exchange().pendingCommand(), c.frame[3]) << c.name;
    EXPECT_EQ(dialog.Exchange().pollTicks, 0u) << c.name;
    // Only the first lastFrameLength bytes belong to the frame just sent, so the comparison stops
    // there.
    EXPECT_EQ(Bytes(dialog.Exchange().lastFrame.begin(),
                    dialog.Exchange().lastFrame.begin() + dialog.Exchange().lastFrameLength),
              c.frame)
        << c.name;
    EXPECT_TRUE(window.Messages().empty()) << c.name;
  }
}

// The second and third list entries send 2 and 1, so the index must not be used as the byte. With
// nothing selected the command still goes out, as RESTRICT.
TEST_F(Commands, MonitorModeBytesDoNotFollowTheListOrder) {
  const std::vector<std::tuple<int, int, std::string>> cases = {
      {0, 0, "Set All Monitor Mode ..."},
      {1, 2, "Set CLOSE Monitor Mode ..."},
      {2, 1, "Set RESTRICT Monitor Mode ..."},
      {NO_SELECTION, 1, "Set RESTRICT Monitor Mode ..."}};
  for (const auto& [index, byte, line] : cases) {
    port.ClearWrites();
    window.SelectItem(IDC_COMBO_MONITOR_MODE, index);
    dialog.OnSetMonitorMode();
    ASSERT_EQ(port.Writes().size(), 1u);
    // Index 4 is the first payload byte, right after the command.
    EXPECT_EQ(port.Writes()[0][4], byte) << line;
    EXPECT_EQ(LastLogLine(), line);
  }
}

TEST_F(Commands, TheLogLinesNeverShowASecret) {
  window.Type(IDC_EDIT_GPRS_USER, "alice");
  window.Type(IDC_EDIT_GPRS_PASS, "s3cret");
  window.Type(IDC_EDIT_DEVICE_PASSWORD, "654321");
  Click(IDC_BTN_SET_GPRS_LOGIN);
  Click(IDC_BTN_SET_PASSWORD);
  const std::string log = window.GetText(IDC_EDIT_LOG);
  for (const char* secret : {"alice", "s3cret", "654321"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

// The last field separates refusals that log "Operation Fail!" when they stop a batch from those
// that leave the pane empty. Outside a batch neither kind logs anything.
struct RefusalCase {
  const char* name;
  std::function<void(HeadlessWindow&)> enter;
  ControlId button;
  std::string message;
  bool logsFailInBatch;
};

// Each entry breaks a single rule, so the expected message cannot be hidden by another refusal.
// The length cases sit one past their limits: 95 characters against 94 for the APN, and 60 + 34 =
// 94 against 93 for the login.
const std::vector<RefusalCase> REFUSALS = {
    {"short device id", [](HeadlessWindow& w) { w.Type(IDC_EDIT_DEVICE_ID, "1234567890"); },
     IDC_BTN_SET_DEVICE_ID, "Device ID Must Be 11 Bits!", false},
    {"empty gprs user", [](HeadlessWindow& w) { w.Type(IDC_EDIT_GPRS_PASS, "p"); },
     IDC_BTN_SET_GPRS_LOGIN, "Must Be Input GPRS user name!", true},
    {"empty gprs password", [](HeadlessWindow& w) { w.Type(IDC_EDIT_GPRS_USER, "u"); },
     IDC_BTN_SET_GPRS_LOGIN, "Must Be Input GPRS password!", true},
    {"short device password", [](HeadlessWindow& w) { w.Type(IDC_EDIT_DEVICE_PASSWORD, "12345"); },
     IDC_BTN_SET_PASSWORD, "Device Password Must Be 6 Bits!", true},
    {"empty apn", [](HeadlessWindow& w) { w.Type(IDC_EDIT_APN, ""); }, IDC_BTN_SET_APN,
     "Must Be Input APN!", false},
    {"empty dns", [](HeadlessWindow&) {}, IDC_BTN_SET_DNS, "Must Be Input DNS!", false},
    // Two bytes carry the DNS port: 65536 would reach the tracker as 0.
    {"dns port over 65535",
     [](HeadlessWindow& w) {
       // Reading the field accepts 65536, so it is the command that has to refuse it.
       w.Type(IDC_EDIT_DNS, "dns.example");
       w.Type(IDC_EDIT_DNS_PORT, "65536");
     },
     IDC_BTN_SET_DNS, "DNS Port Must Be 0-65535!", true},
    {"apn over 94", [](HeadlessWindow& w) { w.Type(IDC_EDIT_APN, std::string(95, 'a')); },
     IDC_BTN_SET_APN, "APN Too Long!", true},
    {"gprs login over 93",
     [](HeadlessWindow& w) {
       // Both limits lead to the same largest frame. An APN of 94 counts 1 + 1 + 94 = 96 bytes,
       // and a login of 93 counts 1 + 1 + 1 + 93 = 96, its second text having a length byte too.
       w.Type(IDC_EDIT_GPRS_USER, std::string(60, 'u'));
       w.Type(IDC_EDIT_GPRS_PASS, std::string(34, 'p'));
     },
     IDC_BTN_SET_GPRS_LOGIN, "GPRS User Name and Password Too Long!", true},
};

// The marker text must survive: a refusal comes before the pane is emptied, so the operator keeps
// the earlier lines.
TEST_F(Commands, ARefusedInputSendsNothingAndLeavesThePane) {
  for (const auto& c : REFUSALS) {
    port.ClearWrites();
    window.ClearMessages();
    window.SetText(IDC_EDIT_LOG, "earlier");
    c.enter(window);
    Click(c.button);
    EXPECT_TRUE(port.Writes().empty()) << c.name;
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "earlier") << c.name;
    // Restore the defaults the next case expects.
    window.Type(IDC_EDIT_DEVICE_ID, "80571924603");
    window.Type(IDC_EDIT_DEVICE_PASSWORD, "123456");
    window.Type(IDC_EDIT_APN, "cmnet");
    window.Type(IDC_EDIT_GPRS_USER, "");
    window.Type(IDC_EDIT_GPRS_PASS, "");
    window.Type(IDC_EDIT_DNS, "");
    window.Type(IDC_EDIT_DNS_PORT, "0");
  }
}

// The accepted side of the limit: 65535 fills both port bytes with FF. The sum is 0x416, which
// leaves 0x16 as the check byte.
TEST_F(Commands, TheLargestDnsPortStillGoesOut) {
  window.Type(IDC_EDIT_DNS, "abc");
  window.Type(IDC_EDIT_DNS_PORT, "65535");
  Click(IDC_BTN_SET_DNS);
  ASSERT_EQ(port.Writes().size(), 1u);
  EXPECT_EQ(port.Writes()[0],
            Hex({0xAA, 0x55, 0x07, 0xE8, 0xFF, 0xFF, 0x03, 0x61, 0x62, 0x63, 0x16}));
}

TEST_F(Commands, ARefusalInsideABatchStopsItBeforeItsOneBox) {
  for (const auto& c : REFUSALS) {
    // Each case gets its own window, port and dialog, since a stopped batch changes the dialog's
    // state. The timer sink is therefore wired here by hand; without it the batch ticks would not
    // reach this dialog.
    HeadlessWindow w;
    MemoryPort p;
    ConfigDialog d(w, p, std::string(APP_NAME));
    w.SetTimerSink([&d](TimerId id) { d.OnTimer(id); });
    d.OnInitDialog();
    d.OnOpenCom();
    c.enter(w);
    d.OnSetAll();
    ASSERT_TRUE(d.batchRunning);
    // The box stays open for a second of batch ticks.
    w.RunTicksInsideNextBoxes(std::chrono::seconds(1));
    // Starts as true so that the test fails if no box ever opens. State and caption are taken when
    // the box appears, because the batch must already be stopped by then; checking after the click
    // could not tell the order.
    bool runningAtBox = true;
    std::string captionAtBox;
    w.onMessageBox = [&](const RecordedMessage&) {
      runningAtBox = d.batchRunning;
      captionAtBox = w.GetText(IDC_BTN_SET_ALL);
    };
    // The button is clicked directly while the batch runs, so each refusal is met inside a batch
    // without ticking its settings group.
    d.OnClicked(c.button);
    EXPECT_FALSE(runningAtBox) << c.name;
    EXPECT_EQ(captionAtBox, "Set All Select") << c.name;
    EXPECT_EQ(w.MessageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_FALSE(w.TimerRunning(TIMER_BATCH)) << c.name;
    EXPECT_EQ(SplitLog(w.GetText(IDC_EDIT_LOG)), c.logsFailInBatch
                                                     ? std::vector<std::string>{"Operation Fail!"}
                                                     : std::vector<std::string>{})
        << c.name;
  }
}

// The refusal drops the wait begun by the earlier read. The 250 poll ticks that follow then add no
// line, and the read's own line is still the last one.
TEST_F(Commands, AShortDeviceIdAlsoEndsTheAwaitedExchange) {
  Click(IDC_BTN_READ_INFO);
  window.Type(IDC_EDIT_DEVICE_ID, "1234567890");
  Click(IDC_BTN_SET_DEVICE_ID);
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  PollTicks(250);
  EXPECT_EQ(LastLogLine(), "Start Read Device Info ...");
}

TEST_F(Commands, ARefusedFieldReadSendsNothing) {
  // One value per kind of range: 3 is below the interval's minimum of 5, 12.5 is above the time
  // zone's 12, and 70000 is above the port's 65535.
  const std::vector<std::pair<ControlId, std::string>> refused = {
      {IDC_EDIT_INTERVAL, "3"}, {IDC_EDIT_TIMEZONE, "12.5"}, {IDC_EDIT_SERVER_PORT, "70000"}};
  for (const auto& [control, text] : refused) {
    window.ClearMessages();
    window.SetText(IDC_EDIT_LOG, "earlier");
    window.Type(control, text);
    // A command reads the whole dialog first, so one bad field also stops commands that do not use
    // it, such as the APN and the device read.
    for (ControlId button : {IDC_BTN_SET_INTERVAL, IDC_BTN_SET_TIMEZONE, IDC_BTN_SET_ADDR_PORT,
                             IDC_BTN_SET_APN, IDC_BTN_READ_INFO}) {
      Click(button);
    }
    EXPECT_TRUE(port.Writes().empty()) << text;
    EXPECT_EQ(window.Messages().size(), 5u) << text;  // the field's prompt, once per click
    EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "earlier") << text;
    EXPECT_FALSE(dialog.Exchange().awaitingReply());
    // All three fields go back to valid values, or the next round would prompt for the leftover
    // one as well.
    window.Type(IDC_EDIT_INTERVAL, "1440");
    window.Type(IDC_EDIT_TIMEZONE, "8");
    window.Type(IDC_EDIT_SERVER_PORT, "9903");
  }
}

TEST_F(Commands, ARefusedFieldReadInsideABatchStopsItWithOperationFail) {
  window.SetChecked(IDC_CHK_INTERVAL, true);
  Click(IDC_BTN_SET_ALL);
  // The bad value is typed after Set All was clicked, so the refusal falls inside the running
  // batch. The box then stays open for a second of ticks, which must not bring up a second one.
  window.Type(IDC_EDIT_INTERVAL, "3");
  window.RunTicksInsideNextBoxes(std::chrono::seconds(1));
  window.Advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_EQ(window.Messages().size(), 1u);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
  EXPECT_EQ(Log(), std::vector<std::string>{"Operation Fail!"});
}

// Two commands in a row leave only the second one's line, so the pane does not build up a history
// outside a batch.
TEST_F(Commands, OutsideABatchEachCommandEmptiesThePaneFirst) {
  Click(IDC_BTN_READ_INFO);
  Click(IDC_BTN_SET_INTERVAL);
  EXPECT_EQ(Log(), std::vector<std::string>{"Set data interval: 1440, start time:540 ..."});
}

}  // namespace
}  // namespace corvel::testing
