// A fleet run's report lines and its trackers' labels, on the event loop against tracker-sim:
// each configured tracker's line waits for its label while other lines go out, and a label that
// never comes is a time-out that changes neither the tracker's result nor the exit status (the
// one case here that waits for the real timer, set short).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "profile/profile_steps.h"
#include "provision/fleet_run.h"
#include "tests/support/fake_labels.h"
#include "tests/support/run_events.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel {
namespace {

using testing::RunEventsUntil;

using namespace std::chrono_literals;
using testing::FakeLabels;
using testing::TrackerSimProcess;

struct Fleet {
  explicit Fleet(std::vector<std::string> ports, std::chrono::milliseconds labelWait = LABEL_WAIT)
      : run(Plan(std::move(ports), labels, labelWait), report) {
    report.open(QIODevice::WriteOnly);
  }
  static FleetPlan Plan(std::vector<std::string> ports, FakeLabels& labels,
                        std::chrono::milliseconds labelWait) {
    Profile profile;
    profile.apn = "internet";
    FleetPlan plan;
    plan.ports = std::move(ports);
    plan.steps = *StepsFor(profile);
    plan.quiet = true;
    plan.stamp = {"bench-2", "fleet.ini", {}};
    plan.labels = &labels;
    plan.labelWait = labelWait;
    return plan;
  }
  // The report's lines so far, by port.
  std::map<std::string, QJsonObject> Lines() const {
    std::map<std::string, QJsonObject> lines;
    for (const QByteArray& line : report.data().split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject object = QJsonDocument::fromJson(line).object();
      lines[object["port"].toString().toStdString()] = object;
    }
    return lines;
  }

  FakeLabels labels;
  QBuffer report;
  FleetRun run;
  std::optional<int> status;
};

TEST(FleetLabels, EachConfiguredTrackersLineWaitsForItsLabelWhileOtherLinesGoOut) {
  TrackerSimProcess first({"--quiet", "--imei", "490154203237518"});
  TrackerSimProcess second({"--quiet", "--imei", "356938035643809"});
  ASSERT_TRUE(first.Started() && second.Started());
  const std::string missing = "/dev/no-such-tracker";
  // Held until the test answers them: with the real 5 s a busy machine could let the first time
  // out before the second session ends, so the lines wait as long as any run could take.
  Fleet fleet({first.PortPath(), second.PortPath(), missing}, std::chrono::hours(1));
  fleet.labels.answers = FakeLabels::Answers::Held;
  fleet.run.Start([&](int status) { fleet.status = status; });

  // Both sessions have ended: their labels are asked for, their lines wait, the port that never
  // opened has its line.
  ASSERT_TRUE(RunEventsUntil([&] { return fleet.labels.made.size() == 2; }));
  QCoreApplication::processEvents();
  auto lines = fleet.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[missing]["result"], "failed");
  EXPECT_TRUE(lines[missing]["label"].isNull());
  EXPECT_TRUE(lines[missing].contains("label"));

  // Answered in the other order: each line goes out as its own label is in.
  const std::size_t secondLabel = fleet.labels.made[0].imei == "356938035643809" ? 0 : 1;
  fleet.labels.Answer(secondLabel, "failed: the queue labels is stopped");
  lines = fleet.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[second.PortPath()]["result"], "ok");
  EXPECT_EQ(lines[second.PortPath()]["label"], "failed: the queue labels is stopped");
  EXPECT_FALSE(fleet.status) << "the run ended with a line still to come";

  fleet.labels.Answer(1 - secondLabel, "printed");
  lines = fleet.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[first.PortPath()]["label"], "printed");
  EXPECT_EQ(fleet.status, 1) << "the port that never opened";
}

TEST(FleetLabels, ALabelThatNeverComesTimesOutAndTheRunStillSucceeds) {
  TrackerSimProcess sim({"--quiet"});
  ASSERT_TRUE(sim.Started());
  Fleet fleet({sim.PortPath()}, 200ms);
  fleet.labels.answers = FakeLabels::Answers::Held;
  fleet.run.Start([&](int status) { fleet.status = status; });
  ASSERT_TRUE(RunEventsUntil([&] { return fleet.status.has_value(); }));
  EXPECT_EQ(fleet.status, 0);
  auto lines = fleet.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[sim.PortPath()]["result"], "ok");
  EXPECT_EQ(lines[sim.PortPath()]["label"], QString::fromLatin1(LABEL_TIMED_OUT.data()));
  // Too late: nothing more is written.
  fleet.labels.Answer(0, "printed");
  EXPECT_EQ(fleet.Lines().size(), 1u);
  EXPECT_EQ(fleet.report.data().count('\n'), 1);
}

}  // namespace
}  // namespace corvel
