// A finished session's report and its tracker's label, on a virtual clock: the report waits for
// the label's outcome and carries it, a tracker that gets no label is not held at all, a label
// that does not come within the wait is a time-out and its late outcome changes nothing, and
// Ctrl+C lets every report go at once.
#include "session/label_gate.h"

#include <gtest/gtest.h>

#include "session/label_facts.h"
#include "tests/support/fake_labels.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;
using testing::FakeLabels;
using Answers = FakeLabels::Answers;

// How a session ended, as far as the gate is concerned: only Ok leads to a label. Skipped and
// Failed both go straight through, for different reasons.
enum class Result { Ok, Skipped, Failed };

// Builds the record of an ended session. The IMEI, station, profile and device ID are the same in
// every record, so tests tell reports apart by port alone.
SessionRecord Finished(std::string port, Result result) {
  using namespace std::chrono;
  SessionRecord record;
  record.report.port = std::move(port);
  record.report.imei = "356938035643809";
  // A skipped session counts as ok too, so ok alone does not say that a tracker was configured;
  // skipped has to be looked at as well.
  record.report.ok = result != Result::Failed;
  record.report.skipped = result == Result::Skipped;
  if (result == Result::Failed) {
    record.report.failedStep = "apn";
    record.report.reason = "no reply within 20 s";
  }
  record.report.started = sys_days{2027y / 3 / 4} + 9h;
  record.report.ms = 412ms;
  record.station = "bench-2";
  record.profile = "fleet-2027.ini";
  record.deviceId = "80571924603";
  return record;
}

// One report let go: its label text, or nullopt when no label was due, and the virtual time. The
// defaulted comparison lets a test check ports, labels, times and order in a single EXPECT_EQ on
// the vector.
struct Released {
  std::string port;
  std::optional<std::string> label;
  LabelGate::Instant at;
  bool operator==(const Released&) const = default;
};

// The gate on a clock the test moves, and what it let go, when.
struct Gated {
  Gated() {
    // The callback captures this, so a Gated has to stay where it was built; copying or moving it
    // would leave the callback writing to the old object.
    gate.onReleased = [this](const SessionRecord& record, const std::optional<std::string>& label) {
      released.push_back({record.report.port, label, t});
    };
  }
  void Hold(const SessionRecord& record, TrackerLabels* with) { gate.Hold(record, with, t); }
  // Jumps straight to the given time and calls TimeReached at most once, with that time rather
  // than the deadline. A test that wants an exact release time must therefore stop on the deadline
  // itself.
  void AdvanceTo(LabelGate::Instant to) {
    t = to;
    if (const auto due = gate.NextDeadline(); due && *due <= t) gate.TimeReached(t);
  }

  // Declared before the gate, so it is destroyed after it and the pointer handed to Hold stays
  // valid for the gate's whole life.
  FakeLabels labels;
  LabelGate gate;
  LabelGate::Instant t{};
  std::vector<Released> released;
};

TEST(LabelGate, AConfiguredTrackersReportWaitsForItsLabelAndCarriesTheOutcome) {
  const struct {
    const char* name;
    Answers answers;
    std::string outcome;
    LabelGate::Instant answeredAt;
  } cases[] = {
      {"within the call", Answers::AtOnce, "printed", 0ms},
      {"later", Answers::Held, "written", 1200ms},
      {"failed, just within the wait", Answers::Held, "failed: the queue labels is stopped",
       4999ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gated g;
    g.labels.answers = c.answers;
    g.labels.outcome = c.outcome;
    g.Hold(Finished("/dev/ttyUSB0", Result::Ok), &g.labels);
    // With AtOnce the outcome arrives inside Hold, so the report is already out at 0 ms. With Held
    // nothing may go out until Answer is called, and the release then carries that moment, 4999 ms
    // in the last case.
    if (c.answers == Answers::Held) {
      g.AdvanceTo(c.answeredAt);
      EXPECT_TRUE(g.released.empty()) << "released before its label";
      g.labels.Answer(0, c.outcome);
    }
    EXPECT_EQ(g.released, (std::vector<Released>{{"/dev/ttyUSB0", c.outcome, c.answeredAt}}));
    EXPECT_EQ(g.gate.Held(), 0u);
    EXPECT_EQ(g.gate.NextDeadline(), std::nullopt);
    g.AdvanceTo(10s);
    EXPECT_EQ(g.released.size(), 1u) << "released twice";
  }

  // What the label shows: the record's IMEI, device ID sent, profile, station and the session's
  // end.
  Gated g;
  g.Hold(Finished("/dev/ttyUSB0", Result::Ok), &g.labels);
  ASSERT_EQ(g.labels.made.size(), 1u);
  const LabelFacts& facts = g.labels.made[0];
  EXPECT_EQ(facts.imei, "356938035643809");
  EXPECT_EQ(facts.deviceId, "80571924603");
  EXPECT_EQ(facts.profile, "fleet-2027.ini");
  EXPECT_EQ(facts.station, "bench-2");
  // Only the start and duration matter here, hence the empty port. The label's time is the
  // session's end, 09:00:00 plus 412 ms, not the time at which the gate was given the record.
  const SessionRecord record = Finished("", Result::Ok);
  EXPECT_EQ(facts.configured, record.report.started + 412ms);
}

TEST(LabelGate, ATrackerThatGetsNoLabelIsNotHeld) {
  const struct {
    const char* name;
    Result result;
    bool labelsOn;
  } cases[] = {
      {"skipped as done before", Result::Skipped, true},
      {"failed", Result::Failed, true},
      {"labels off", Result::Ok, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gated g;
    // Held makes a wrongly requested label visible: the report would then stay in the gate instead
    // of going out at 0 ms.
    g.labels.answers = Answers::Held;
    g.Hold(Finished("/dev/ttyUSB0", c.result), c.labelsOn ? &g.labels : nullptr);
    EXPECT_EQ(g.released, (std::vector<Released>{{"/dev/ttyUSB0", std::nullopt, 0ms}}));
    EXPECT_TRUE(g.labels.made.empty());
    EXPECT_EQ(g.gate.NextDeadline(), std::nullopt);
  }
}

TEST(LabelGate, ALabelNotInWithinTheWaitTimesOutAndItsLateOutcomeChangesNothing) {
  Gated g;
  g.labels.answers = Answers::Held;
  g.Hold(Finished("/dev/ttyUSB0", Result::Ok), &g.labels);
  g.AdvanceTo(2s);
  g.Hold(Finished("/dev/ttyUSB1", Result::Ok), &g.labels);
  // Each wait runs from its own Hold, and the gate names the earliest. The first ends at
  // LABEL_WAIT, the second 2 s later.
  EXPECT_EQ(g.gate.NextDeadline(), LABEL_WAIT);

  g.AdvanceTo(LABEL_WAIT - 1ms);
  EXPECT_TRUE(g.released.empty());
  g.AdvanceTo(LABEL_WAIT);
  // The second still waits on its own wait.
  EXPECT_EQ(g.released,
            (std::vector<Released>{{"/dev/ttyUSB0", std::string(LABEL_TIMED_OUT), LABEL_WAIT}}));
  EXPECT_EQ(g.gate.NextDeadline(), 2s + LABEL_WAIT);
  // The first report has already gone out as timed out, so this outcome must add no second
  // release. The next one still counts, as its report has 2 s of its wait left.
  g.labels.Answer(0, "printed");
  g.labels.Answer(1, "printed");
  EXPECT_EQ(g.released,
            (std::vector<Released>{{"/dev/ttyUSB0", std::string(LABEL_TIMED_OUT), LABEL_WAIT},
                                   {"/dev/ttyUSB1", "printed", LABEL_WAIT}}));
  g.AdvanceTo(1min);
  EXPECT_EQ(g.released.size(), 2u);
}

TEST(LabelGate, ALaterSessionsReportIsNotHeldUpByAnEarlierOnesLabel) {
  Gated g;
  g.labels.answers = Answers::Held;
  g.Hold(Finished("/dev/ttyUSB0", Result::Ok), &g.labels);
  g.Hold(Finished("/dev/ttyUSB1", Result::Failed), &g.labels);
  g.AdvanceTo(300ms);
  g.Hold(Finished("/dev/ttyUSB2", Result::Ok), &g.labels);
  // Answers are numbered by labels requested, not by reports held. The failed ttyUSB1 asked for
  // none, so 1 is ttyUSB2 and 0 is ttyUSB0.
  g.labels.Answer(1, "written");
  g.labels.Answer(0, "written");
  std::vector<std::string> order;
  for (const Released& released : g.released) order.push_back(released.port);
  EXPECT_EQ(order, (std::vector<std::string>{"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB0"}));
}

TEST(LabelGate, CtrlCLetsEveryReportGoAtOnceAndMakesNoMoreLabels) {
  Gated g;
  g.labels.answers = Answers::Held;
  g.Hold(Finished("/dev/ttyUSB0", Result::Ok), &g.labels);
  g.Hold(Finished("/dev/ttyUSB1", Result::Ok), &g.labels);
  g.AdvanceTo(1s);
  g.gate.Interrupt();
  const std::string interrupted(LABEL_INTERRUPTED);
  EXPECT_EQ(g.released, (std::vector<Released>{{"/dev/ttyUSB0", interrupted, 1s},
                                               {"/dev/ttyUSB1", interrupted, 1s}}));
  EXPECT_EQ(g.gate.NextDeadline(), std::nullopt);
  // A configured tracker whose session ends after Ctrl+C gets no label and says so.
  g.Hold(Finished("/dev/ttyUSB2", Result::Ok), &g.labels);
  // A failed session was never due a label, so even after the interruption its report carries
  // nullopt and not the interrupted text.
  g.Hold(Finished("/dev/ttyUSB3", Result::Failed), &g.labels);
  EXPECT_EQ(g.labels.made.size(), 2u);
  ASSERT_EQ(g.released.size(), 4u);
  EXPECT_EQ(g.released[2].label, interrupted);
  EXPECT_EQ(g.released[3].label, std::nullopt);
  g.labels.Answer(0, "printed");
  EXPECT_EQ(g.released.size(), 4u);
}

TEST(LabelGate, AnOutcomeAfterTheGateHasGoneIsDropped) {
  FakeLabels labels;
  labels.answers = Answers::Held;
  {
    // The inner scope ends the gate while its label is still pending. The callback below fails the
    // test if destruction itself releases the held report, or if the later answer does.
    LabelGate gate;
    gate.onReleased = [](const SessionRecord&, const std::optional<std::string>&) {
      ADD_FAILURE() << "released by a gate that is gone";
    };
    gate.Hold(Finished("/dev/ttyUSB0", Result::Ok), &labels, 0ms);
  }
  // The fake still holds the completion the gate gave it, so this call arrives after the gate's
  // lifetime and must not reach into it.
  labels.Answer(0, "printed");
}

}  // namespace
}  // namespace corvel
