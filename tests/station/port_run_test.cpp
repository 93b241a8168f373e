// One port's run on the event loop against tracker-sim, with a history that holds its answers
// about the device ID: ended from outside while it is asked, and never answering at all (the one
// case here that waits for the real timer).
#include "session/port_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/support/asked_history.h"
#include "tests/support/run_events.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel {
namespace {

using testing::RunEventsUntil;

using testing::AskedHistory;
using testing::TrackerSimProcess;

struct HeldRun {
  HeldRun() : run(sim.PortPath(), Steps(), {}, clock, nullptr) {
    clock.start();
    history.ownerAnswers = AskedHistory::Answers::Held;
    history.owner = DeviceIdOwner{"490154203237518", {}, "bench-2"};
    run.UseHistory(&history);
    run.onFinished = [this](const SessionRecord& record) { finished.push_back(record); };
    run.onDeviceIdCheckSkipped = [this] { ++skippedLines; };
  }
  static std::vector<ProfileStep> Steps() {
    Profile profile;
    profile.deviceId = "80571924603";
    profile.apn = "internet";
    return *StepsFor(profile);
  }

  TrackerSimProcess sim{{}};
  QElapsedTimer clock;
  AskedHistory history;
  PortRun run;
  std::vector<SessionRecord> finished;
  std::size_t skippedLines = 0;
};

TEST(PortRun, EndedWhileTheDeviceIdIsAskedAboutIsReportedOnceAndAtOnce) {
  HeldRun held;
  ASSERT_TRUE(held.sim.Started());
  held.history.doneAnswers = AskedHistory::Answers::Held;
  held.run.Start();
  ASSERT_TRUE(RunEventsUntil([&] { return !held.history.ownerAsked.empty(); }));

  held.run.Abort("interrupted");
  ASSERT_EQ(held.finished.size(), 1u) << "reported before Abort returned";
  held.history.ReleaseOwner();
  held.history.ReleaseDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(held.finished.size(), 1u);
  EXPECT_EQ(held.history.records.size(), 1u);
  const SessionRecord& record = held.finished[0];
  EXPECT_EQ(record.report.failedStep, "device_id");
  EXPECT_EQ(record.report.reason, "interrupted");
  EXPECT_EQ(record.report.steps.size(), 1u) << "a step after Read Info was sent";
  EXPECT_EQ(record.deviceId, std::nullopt);
  EXPECT_EQ(held.skippedLines, 0u);
}

TEST(PortRun, AHistoryThatNeverAnswersDoesNotHoldTheTrackerUp) {
  HeldRun held;
  ASSERT_TRUE(held.sim.Started());
  held.run.Start();
  ASSERT_TRUE(RunEventsUntil([&] { return !held.finished.empty(); }));
  EXPECT_EQ(held.skippedLines, 1u);
  EXPECT_TRUE(held.finished[0].report.ok) << held.finished[0].report.reason;
  EXPECT_EQ(held.finished[0].deviceId, "80571924603");

  // The owner named at last changes nothing: the tracker was reported configured.
  held.history.ReleaseOwner();
  QCoreApplication::processEvents();
  EXPECT_EQ(held.finished.size(), 1u);
  EXPECT_EQ(held.skippedLines, 1u);
}

}  // namespace
}  // namespace corvel
