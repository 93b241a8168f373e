/*
 * Checks how the dialog treats replies, silence and failed writes while it polls for the answer to
 * a command. A click sends a frame and opens an exchange; each poll tick then reads queued bytes,
 * retransmits on every sixth tick, or gives up on tick 201. A matching reply ends the exchange,
 * logs its line and, for some codes, refreshes the window from the dialog's stored values. Message
 * boxes run timer ticks while they are open, so a tick can be interrupted by later ones and must
 * find the current state when it resumes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

class ReplyPoll : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    OpenPort();
    window.SetAddress(IDC_IPADDR_SERVER, {192, 168, 1, 10});
  }
};

const Bytes DEVICE_ID_ECHO = Reply(CMD_DEVICE_ID, TextBytes("80571924603"));

// One row pairs the button that opens the exchange with the reply fed to it and the effect
// expected in the window.
struct DispatchCase {
  const char* name;
  ControlId button;  // the command whose reply is awaited
  Bytes reply;
  std::string line;  // empty: nothing logged and the exchange goes on
  bool refreshes;
};

TEST_F(ReplyPoll, DispatchesEachReplyByItsCode) {
  const Bytes imei = [] {
    Bytes b{INFO_IMEI};
    const Bytes digits = TextBytes("356938035643809");
    b.insert(b.end(), digits.begin(), digits.end());
    return b;
  }();
  // Numbers in the payloads go high byte first: 0x26 0xAF is port 9903, 0x05 0xA0 is the interval
  // 1440 and 0x02 0x1C the start time 540. The "off" rows change the last byte by one, which is
  // enough for the reply to be ignored.
  const std::vector<DispatchCase> cases = {
      {"device id", IDC_BTN_SET_DEVICE_ID, DEVICE_ID_ECHO, "Write Device ID Success.", false},
      {"device id, one digit off", IDC_BTN_SET_DEVICE_ID,
       Reply(CMD_DEVICE_ID, TextBytes("80571924604")), "", false},
      {"device id, ten characters", IDC_BTN_SET_DEVICE_ID,
       Reply(CMD_DEVICE_ID, TextBytes("8057192460")), "", false},
      {"address", IDC_BTN_SET_ADDR_PORT, Reply(CMD_SERVER_ADDR, Hex({192, 168, 1, 10, 0x26, 0xAF})),
       "Write IP Addr And PORT Success.", false},
      {"address, port off", IDC_BTN_SET_ADDR_PORT,
       Reply(CMD_SERVER_ADDR, Hex({192, 168, 1, 10, 0x26, 0xAE})), "", false},
      {"interval", IDC_BTN_SET_INTERVAL, Reply(CMD_DATA_INTERVAL, Hex({0x05, 0xA0, 0x02, 0x1C})),
       "Set data interval Success.", false},
      {"interval, start off", IDC_BTN_SET_INTERVAL,
       Reply(CMD_DATA_INTERVAL, Hex({0x05, 0xA0, 0x02, 0x1D})), "", false},
      {"apn", IDC_BTN_SET_APN, Reply(CMD_APN), "Set GPRS APN OK.", true},
      {"protocol", IDC_BTN_SET_PROTOCOL, Reply(CMD_PROTOCOL), "Set Protocol OK.", true},
      {"time zone", IDC_BTN_SET_TIMEZONE, Reply(CMD_TIME_ZONE), "Set Time Zone OK.", true},
      {"device password", IDC_BTN_SET_PASSWORD, Reply(CMD_DEVICE_PASSWORD),
       "Set Device Password OK.", false},
      {"auth number", IDC_BTN_SET_AUTH2, Reply(CMD_AUTH_NUMBER), "Set Auth Number OK.", true},
      {"read info", IDC_BTN_READ_INFO, Reply(CMD_READ_INFO, imei), "IMEI:356938035643809", false},
      {"code mismatch", IDC_BTN_SET_DEVICE_ID, Reply(CMD_APN), "", false},
      {"unknown code", IDC_BTN_SET_APN, Reply(0x77), "", false},
  };
  // The rows share one dialog. A row whose reply is ignored leaves its exchange open, and the next
  // click replaces it with a new one.
  for (const auto& c : cases) {
    Click(c.button);
    // Taken after the click, so it is the command's own start line, which must still be the last
    // one if the reply is ignored.
    const std::string startLine = LastLogLine();
    // Typed after the command was sent: a refresh puts the values back.
    window.Type(IDC_EDIT_AUTH1, "typed later");
    port.QueueInput(c.reply);
    PollTicks(1);
    const bool ended = !c.line.empty();
    EXPECT_EQ(dialog.Exchange().awaitingReply(), !ended) << c.name;
    EXPECT_EQ(LastLogLine(), ended ? c.line : startLine) << c.name;
    EXPECT_EQ(window.GetText(IDC_EDIT_AUTH1), c.refreshes ? "" : "typed later") << c.name;
    if (ended) {
      EXPECT_EQ(dialog.Exchange().pendingCommand(), 0) << c.name;
    }
    // The next row has to start from an empty field, since a refresh is recognised by the field
    // showing "" again.
    window.Type(IDC_EDIT_AUTH1, "");
  }
}

TEST_F(ReplyPoll, DnsAndMonitorModeRepliesEndTheirExchanges) {
  window.Type(IDC_EDIT_DNS, "abc");
  Click(IDC_BTN_SET_DNS);
  port.QueueInput(Reply(CMD_DNS));
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Server DNS and PORT OK.");
  // Called directly on the dialog rather than through a button click.
  dialog.OnSetMonitorMode();
  port.QueueInput(Reply(CMD_MONITOR_MODE));
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Monitor Mode OK.");
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
}

TEST_F(ReplyPoll, SilenceRetransmitsThirtyThreeTimesThenFails) {
  Click(IDC_BTN_SET_PROTOCOL);
  std::vector<std::uint32_t> retransmittedAt;
  // Installed after the click, so the first write is not recorded and the list holds
  // retransmissions alone: ticks 6 to 198 in steps of six make 33.
  port.onWrite = [&](const Bytes&) { retransmittedAt.push_back(dialog.Exchange().pollTicks); };
  PollTicks(200);
  EXPECT_EQ(retransmittedAt.size(), 33u);
  EXPECT_EQ(retransmittedAt.front(), 6u);
  EXPECT_EQ(retransmittedAt.back(), 198u);
  EXPECT_EQ(LastLogLine(), "Set TCP Protocol ...");
  EXPECT_TRUE(dialog.Exchange().awaitingReply());

  // Type after the command: the time-out's refresh replaces it.
  window.Type(IDC_EDIT_APN, "typed");
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Operation Fail!");
  EXPECT_EQ(window.GetText(IDC_EDIT_APN), "cmnet");
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  // A time-out ends the wait but keeps the code, unlike a reply, which resets it to 0.
  EXPECT_EQ(dialog.Exchange().pendingCommand(), CMD_PROTOCOL);
  EXPECT_EQ(port.Writes().size(), 34u);
  PollTicks(50);
  EXPECT_EQ(port.Writes().size(), 34u);
}

TEST_F(ReplyPoll, AReplyReadAtTickTwoHundredStillCounts) {
  Click(IDC_BTN_SET_PROTOCOL);
  // The reply is queued after tick 199 and read on tick 200, the last tick before the give-up on
  // 201.
  PollTicks(199);
  port.QueueInput(Reply(CMD_PROTOCOL));
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Protocol OK.");
}

TEST_F(ReplyPoll, AReplyWaitingAtTheFirstTickEndsItWithoutRetransmission) {
  AnswerLikeATracker();
  Click(IDC_BTN_SET_DEVICE_ID);
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Write Device ID Success.");
  // These go past tick 6, where an exchange still open would have retransmitted.
  PollTicks(10);
  EXPECT_EQ(port.Writes().size(), 1u);
}

TEST_F(ReplyPoll, ALateReplyEndsTheNextExchangeWithTheSameCode) {
  Click(IDC_BTN_SET_PROTOCOL);
  PollTicks(201);
  port.QueueInput(Reply(CMD_PROTOCOL));  // arrives while nothing is awaited: stays queued
  PollTicks(5);
  EXPECT_EQ(port.Queued(), 5u);
  window.SelectItem(IDC_COMBO_PROTOCOL, 1);
  Click(IDC_BTN_SET_PROTOCOL);
  // A protocol reply has no payload and is matched by its code alone, so the queued answer to the
  // first command ends the second exchange, even though another protocol is now selected.
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Protocol OK.");
}

TEST_F(ReplyPoll, AnImeiIsLoggedWhileAnotherReplyIsAwaited) {
  Click(IDC_BTN_SET_APN);
  Bytes imei{INFO_IMEI};
  const Bytes digits = TextBytes("123456789012345");
  imei.insert(imei.end(), digits.begin(), digits.end());
  port.QueueInput(Reply(CMD_READ_INFO, imei));
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "IMEI:123456789012345");
  EXPECT_TRUE(dialog.Exchange().awaitingReply());
  // The IMEI line is logged for its own sake: the APN exchange keeps its code and goes on waiting.
  EXPECT_EQ(dialog.Exchange().pendingCommand(), CMD_APN);
}

TEST_F(ReplyPoll, ReadInfoWithAnotherSubCodeEndsSilently) {
  Click(IDC_BTN_READ_INFO);
  // The code matches the awaited command, which ends the exchange; the sub-code is not INFO_IMEI,
  // so no line is added.
  port.QueueInput(Reply(CMD_READ_INFO, Hex({0xE2, 0x31})));
  PollTicks(1);
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  EXPECT_EQ(Log(), std::vector<std::string>{"Start Read Device Info ..."});
}

TEST_F(ReplyPoll, TicksRunInFullInsideASendFailBox) {
  Click(IDC_BTN_SET_PROTOCOL);
  // Set after the click, so the first write succeeds and the boxes come from the 33
  // retransmissions alone.
  port.FailWrites(true);  // the driver refuses every write; the port stays open
  // Each box stays open for three seconds of ticks. The retransmissions go on inside it, each
  // failing one showing its own box, so the boxes nest; the tick that showed the first resumes
  // last and finds the exchange over.
  window.RunTicksInsideNextBoxes(std::chrono::seconds(3));
  window.Advance(std::chrono::seconds(150));
  ASSERT_EQ(window.Messages().size(), 33u);  // ticks 6, 12, ... 198
  EXPECT_GT(window.MaxOpenBoxes(), 1);
  // 600 ms is six poll ticks, far less than the three seconds a box stays open: the second box
  // opened inside the first.
  EXPECT_EQ(window.Messages()[1].at - window.Messages()[0].at, std::chrono::milliseconds(600));
  for (const auto& m : window.Messages()) EXPECT_EQ(m.text, "Send Fail!");
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Operation Fail!"), 1);
  EXPECT_EQ(log.back(), "Operation Fail!");
}

TEST_F(ReplyPoll, AReplyTakenInsideTheBoxIsNotActedOnAgainWhenTheTickResumes) {
  Click(IDC_BTN_SET_PROTOCOL);
  port.FailWrites(true);
  window.RunTicksInsideNextBoxes(std::chrono::seconds(1));
  window.onMessageBox = [this](const RecordedMessage&) {
    port.FailWrites(false);
    // Read by a poll tick inside the box, which ends the exchange before the interrupted tick
    // resumes.
    port.QueueInput(Reply(CMD_PROTOCOL));
    // A late reply after the exchange has ended waits for the next one, even for the tick
    // that resumes.
    window.RunAt(window.Now() + std::chrono::milliseconds(950),
                 [this] { port.QueueInput(Reply(CMD_APN)); });
  };
  PollTicks(6);  // the retransmission fails; its box runs the ticks that read the reply
  EXPECT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(port.Queued(), 5u);
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Set Protocol OK."), 1);
  port.ClearWrites();
  // Beyond the 201 ticks of a full time-out, so an exchange opened again by mistake would have
  // written or logged something.
  PollTicks(300);
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_EQ(Log(), log);
}

TEST_F(ReplyPoll, NothingIsReadWithoutAnAwaitedReply) {
  port.QueueInput(Reply(CMD_APN));
  PollTicks(20);
  EXPECT_EQ(port.Queued(), 5u);
}

}  // namespace
}  // namespace corvel::testing
