/*
 * Drives the dialog's batch button on a simulated clock and checks what gets sent, logged and
 * stopped. A test fills in fields and ticks groups, clicks IDC_BTN_SET_ALL, then moves the time:
 * the 50 ms batch timer walks through the steps while the 100 ms poll timer reads replies and
 * retransmits. The two meet in the exchange state, so a step that has sent a command holds the
 * batch until its reply is read or the exchange fails. A reply therefore has to be queued before
 * the poll tick that should read it.
 */
#include <gtest/gtest.h>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

class Batch : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    OpenPort();
  }
  // This moves the one clock that the timers share, so 14 batch ticks are 700 ms and also take in
  // seven poll periods.
  void BatchTicks(int count) { window.Advance(BATCH_PERIOD * count); }
  // Codes of the frames written, in order.
  std::vector<int> SentCodes() const {
    std::vector<int> codes;
    // The command code is the fourth byte of a frame, so each recorded write must be at least four
    // bytes long.
    for (const auto& w : port.Writes()) codes.push_back(w[3]);
    return codes;
  }
};

// An unticked step still costs a tick: after 13 ticks (650 ms) the batch is running with nothing
// to send, and the 14th (700 ms) logs the end line and stops the timer.
TEST_F(Batch, NothingTickedFinishesAtTheFourteenthTick) {
  window.SetText(IDC_EDIT_LOG, "old lines");
  Click(IDC_BTN_SET_ALL);
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Stop Set");
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "");
  EXPECT_EQ(window.TimerPeriod(TIMER_BATCH), std::chrono::milliseconds(50));
  BatchTicks(13);
  EXPECT_TRUE(dialog.batchRunning);
  BatchTicks(1);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_EQ(Log(), std::vector<std::string>{"All Selected Set OK."});
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
  EXPECT_FALSE(window.TimerRunning(TIMER_BATCH));
}

TEST_F(Batch, SendsTheTickedGroupsInTheirFixedOrder) {
  AnswerLikeATracker();
  window.Type(IDC_EDIT_DNS, "abc");
  // The boxes are ticked in a different order from the one expected below, so the sending order
  // cannot come from the order of ticking.
  for (ControlId check : {IDC_CHK_DNS, IDC_CHK_DEVICE_ID, IDC_CHK_PROTOCOL, IDC_CHK_APN}) {
    window.SetChecked(check, true);
  }
  Click(IDC_BTN_SET_ALL);
  window.Advance(std::chrono::seconds(3));
  EXPECT_EQ(SentCodes(), (std::vector<int>{CMD_DEVICE_ID, CMD_APN, CMD_PROTOCOL, CMD_DNS}));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{
                "Start Write Device ID :80571924603", "Write Device ID Success.",
                "Set GPRS APN ...", "Set GPRS APN OK.", "Set TCP Protocol ...", "Set Protocol OK.",
                "Set DNS and PORT ...", "Set Server DNS and PORT OK.", "All Selected Set OK."}));
  EXPECT_FALSE(dialog.batchRunning);
}

TEST_F(Batch, DeviceIdAndDnsTakeTheirStepsInTime) {
  window.Type(IDC_EDIT_DNS, "abc");
  window.SetChecked(IDC_CHK_DEVICE_ID, true);
  window.SetChecked(IDC_CHK_DNS, true);
  Click(IDC_BTN_SET_ALL);
  BatchTicks(1);
  EXPECT_EQ(SentCodes(), std::vector<int>{CMD_DEVICE_ID});
  // The reply comes at the next poll tick; eleven batch ticks pass steps 1 to 11.
  port.QueueInput(Reply(CMD_DEVICE_ID, TextBytes("80571924603")));
  window.Advance(std::chrono::milliseconds(50));  // t = 100 ms: poll reads the reply
  // Batch tick 1 sent the ID at 50 ms and tick 2 fell at 100 ms, so these are ticks 3 to 13,
  // ending at 650 ms. DNS goes out with tick 14 at 700 ms.
  BatchTicks(11);
  EXPECT_EQ(SentCodes(), std::vector<int>{CMD_DEVICE_ID});
  BatchTicks(1);
  EXPECT_EQ(SentCodes(), (std::vector<int>{CMD_DEVICE_ID, CMD_DNS}));
  port.QueueInput(Reply(CMD_DNS));
  PollTicks(1);
  BatchTicks(1);
  EXPECT_EQ(LastLogLine(), "All Selected Set OK.");
}

TEST_F(Batch, ATenDigitIdStopsAtOnceWithOneMessage) {
  window.Type(IDC_EDIT_DEVICE_ID, "1234567890");
  window.SetChecked(IDC_CHK_DEVICE_ID, true);
  window.SetChecked(IDC_CHK_PROTOCOL, true);
  Click(IDC_BTN_SET_ALL);
  // Timers keep firing while the box is open. A batch still running then could show the box again
  // or go on to the protocol step, which the single message and the empty write list rule out.
  window.RunTicksInsideNextBoxes(std::chrono::seconds(2));
  window.Advance(std::chrono::seconds(2));
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Device ID Must Be 11 Bits!"});
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
}

TEST_F(Batch, ASilentTrackerStopsTheBatchWithOperationFail) {
  window.SetChecked(IDC_CHK_INTERVAL, true);
  window.SetChecked(IDC_CHK_PROTOCOL, true);
  Click(IDC_BTN_SET_ALL);
  // The interval goes out at the third batch tick (150 ms); 201 poll ticks later it gives up.
  window.Advance(std::chrono::milliseconds(20150));
  EXPECT_TRUE(dialog.batchRunning);
  window.Advance(std::chrono::milliseconds(100));
  EXPECT_EQ(LastLogLine(), "Operation Fail!");
  EXPECT_FALSE(dialog.batchRunning);
  // Time enough for the later protocol step to send, had the batch gone on.
  window.Advance(std::chrono::seconds(5));
  const auto sent = SentCodes();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD_PROTOCOL), 0);
}

TEST_F(Batch, StartedWhileASingleCommandIsAwaited) {
  Click(IDC_BTN_READ_INFO);
  Click(IDC_BTN_SET_ALL);
  EXPECT_TRUE(dialog.Exchange().awaitingReply());
  // Starting the batch sets the awaited code to 0 but leaves the exchange open, so its time-out
  // keeps counting.
  EXPECT_EQ(dialog.Exchange().pendingCommand(), 0);
  // Its reply no longer ends anything: the batch runs to its end meanwhile.
  BatchTicks(14);
  EXPECT_EQ(LastLogLine(), "All Selected Set OK.");
  EXPECT_TRUE(dialog.Exchange().awaitingReply());

  // Run out of time inside a new batch: its "Operation Fail!" stops that batch.
  Click(IDC_BTN_SET_ALL);
  window.Advance(std::chrono::seconds(21));
  EXPECT_EQ(LastLogLine(), "Operation Fail!");
}

TEST_F(Batch, StopSetEndsTheAwaitedExchangeSilently) {
  window.SetChecked(IDC_CHK_PROTOCOL, true);
  Click(IDC_BTN_SET_ALL);
  BatchTicks(8);
  ASSERT_TRUE(dialog.Exchange().awaitingReply());
  Click(IDC_BTN_SET_ALL);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
  // Longer than the 20 s time-out: an exchange left open would have logged "Operation Fail!" as
  // the last line by now.
  window.Advance(std::chrono::seconds(25));
  EXPECT_EQ(LastLogLine(), "Set TCP Protocol ...");
}

TEST_F(Batch, CloseComDuringABatchStopsIt) {
  window.SetChecked(IDC_CHK_APN, true);
  Click(IDC_BTN_SET_ALL);
  BatchTicks(5);
  Click(IDC_BTN_CLOSE_COM);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
  EXPECT_FALSE(window.TimerRunning(TIMER_BATCH));
  window.Advance(std::chrono::seconds(25));
  // The one write is the APN command itself; a surviving exchange would have added retransmissions
  // during the 25 s.
  EXPECT_EQ(port.Writes().size(), 1u);
  EXPECT_EQ(LastLogLine(), "Set GPRS APN ...");
}

// A click that would start a batch reads the fields first, and a refused value leaves one message,
// the old button text and no batch.
TEST_F(Batch, DoesNotStartWhenTheReadRefusesAField) {
  window.Type(IDC_EDIT_START_TIME, "1440");
  Click(IDC_BTN_SET_ALL);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
  EXPECT_EQ(window.Messages().size(), 1u);

  // Stopping always works, refused field or not.
  window.Type(IDC_EDIT_START_TIME, "0");
  Click(IDC_BTN_SET_ALL);
  ASSERT_TRUE(dialog.batchRunning);
  window.Type(IDC_EDIT_START_TIME, "1440");
  Click(IDC_BTN_SET_ALL);
  EXPECT_FALSE(dialog.batchRunning);
}

TEST_F(Batch, ASendFailInsideAStepDoesNotRunTheStepAgain) {
  window.SetChecked(IDC_CHK_APN, true);
  port.FailWrites(true);
  // The first box runs a second of ticks, the batch's among them; a box opened inside it would
  // close at once.
  window.RunTicksInsideNextBoxes(std::chrono::seconds(1));
  int boxes = 0;
  window.onMessageBox = [this, &boxes](const RecordedMessage&) {
    if (++boxes > 1) window.RunTicksInsideNextBoxes({});
  };
  Click(IDC_BTN_SET_ALL);
  BatchTicks(5);
  // About 20 batch ticks fit into the second the box is open. A step entered again would add a box
  // or a second "Set GPRS APN ..." line.
  EXPECT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(Log(), std::vector<std::string>{"Set GPRS APN ..."});
  EXPECT_TRUE(dialog.batchRunning);  // a failed write is not a refusal
}

}  // namespace
}  // namespace corvel::testing
