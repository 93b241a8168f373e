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

TEST_F(LineDrop, AWriteAfterTheDropFailsUntilThePortIsOpenedAgain) {
  Click(IDC_BTN_SET_PROTOCOL);
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Protocol OK.");
  EXPECT_TRUE(port.IsOpen());  // the line drops a moment after the reply, not with it

  window.Advance(sim::DEFAULT_HANGUP_GAP);
  EXPECT_FALSE(port.IsOpen());
  Click(IDC_BTN_SET_TIMEZONE);
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Send Fail!"});
  window.Advance(21s);
  EXPECT_EQ(LastLogLine(), "Operation Fail!");
  EXPECT_EQ(port.Writes().size(), 1u);

  // A fresh line: the tracker answers again.
  Click(IDC_BTN_CLOSE_COM);
  OpenPort();
  Click(IDC_BTN_SET_PROTOCOL);
  PollTicks(1);
  EXPECT_EQ(LastLogLine(), "Set Protocol OK.");
}

}  // namespace
}  // namespace corvel::testing
