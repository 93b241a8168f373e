// Faults set on the fixture's tracker play out on the virtual clock and change what the window
// ends up saying: a late reply crosses a retransmission, a split reply is read in pieces, a
// dropped line refuses the next write.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

struct FaultCase {
  const char* name;
  std::function<void(sim::TrackerDevice&)> arrange;
  std::string outcome;           // the line that ends the exchange
  std::chrono::milliseconds at;  // when it is logged (the command goes out at 0)
  std::size_t writes;            // the frame and its retransmissions by then
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class TrackerFaults : public DialogFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    AnswerLikeATracker();
    OpenPort();
  }
};

TEST_P(TrackerFaults, DecideHowTheExchangeEnds) {
  const FaultCase& c = GetParam();
  c.arrange(tracker);
  Click(IDC_BTN_SET_PROTOCOL);
  while (Log().size() < 2 && window.Now() < 30s) PollTicks(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Set TCP Protocol ...", c.outcome}));
  EXPECT_EQ(window.Now(), c.at);
  EXPECT_EQ(port.Writes().size(), c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TrackerFaults,
    ::testing::Values(
        FaultCase{"none", [](sim::TrackerDevice&) {}, "Set Protocol OK.", 100ms, 1},
        // Retransmitted at 600 ms; the first reply still ends the exchange when it arrives.
        FaultCase{"delay_900ms",
                  [](sim::TrackerDevice& t) {
                    t.SetFaultDelay(900ms);
                    t.Faults().SetEvery(sim::Fault::Delay);
                  },
                  "Set Protocol OK.", 900ms, 2},
        FaultCase{"delay_past_the_give_up",
                  [](sim::TrackerDevice& t) {
                    t.SetFaultDelay(25s);
                    t.Faults().SetEvery(sim::Fault::Delay);
                  },
                  "Operation Fail!", 20100ms, 34},
        // Each tick reads what has come so far: the halves 150 ms apart never meet.
        FaultCase{"split_150ms_apart",
                  [](sim::TrackerDevice& t) {
                    t.SetSplitGap(150ms);
                    t.Faults().SetEvery(sim::Fault::Split);
                  },
                  "Operation Fail!", 20100ms, 34}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

class LineDrop : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    AnswerLikeATracker();
    tracker.SetHangUpAfter(1);
    OpenPort();
  }
};

// A pulled-out adapter: one "Send Fail!", the exchange ends at once, the port shows closed.
TEST_F(LineDrop, TheFirstFailedWriteEndsTheExchangeAndShowsThePortClosed) {
  // The line is gone before the click.
  Click(IDC_BTN_SET_PROTOCOL);
  PollTicks(1);
  ASSERT_EQ(LastLogLine(), "Set Protocol OK.");
  window.Advance(sim::DEFAULT_HANGUP_GAP);
  ASSERT_FALSE(port.IsOpen());
  Click(IDC_BTN_SET_TIMEZONE);
  window.Advance(25s);
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Send Fail!"});
  EXPECT_EQ(LastLogLine(), "Operation Fail!");
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  EXPECT_TRUE(window.Control(IDC_BTN_OPEN_COM).enabled);
  EXPECT_FALSE(window.Control(IDC_BTN_CLOSE_COM).enabled);
  EXPECT_FALSE(window.Control(IDC_BTN_SET_TIMEZONE).enabled);

  // The adapter is back: Open Com works again and the tracker answers.
  OpenPort();
  Click(IDC_BTN_SET_PROTOCOL);
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Protocol OK.");
}

TEST_F(LineDrop, ABatchRetransmittingIntoALostLineStopsWithOneMessage) {
  // The line drops while the batch's second command waits for its reply.
  tracker.SetHangUpAfter(0);
  tracker.Faults().QueueNext(sim::Fault::None, 1);  // the device ID is answered, then silence
  tracker.Faults().SetEvery(sim::Fault::Silence);
  window.Control(IDC_CHK_DEVICE_ID).checked = true;
  window.Control(IDC_CHK_PROTOCOL).checked = true;
  Click(IDC_BTN_SET_ALL);
  window.Advance(1s);
  ASSERT_TRUE(dialog.Exchange().awaitingReply());
  ASSERT_EQ(dialog.Exchange().pendingCommand(), CMD_PROTOCOL);
  const std::size_t writesAtDrop = port.Writes().size();
  port.DropLine();
  window.Advance(30s);
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Send Fail!"});
  EXPECT_EQ(window.MaxOpenBoxes(), 1);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_EQ(window.GetText(IDC_BTN_SET_ALL), "Set All Select");
  const auto lines = Log();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "COM port lost: its device is gone.");
  EXPECT_EQ(lines.back(), "Operation Fail!");
  EXPECT_TRUE(window.Control(IDC_BTN_OPEN_COM).enabled);
  // The first retransmission found the line gone; nothing was written after it.
  EXPECT_EQ(port.Writes().size(), writesAtDrop);
}

}  // namespace
}  // namespace corvel::testing
