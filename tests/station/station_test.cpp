// The station in-process on a watched folder, with pseudo-terminals for adapters that never
// answer: what the slots go through when paused, resumed, unplugged and interrupted. Nothing
// here waits for a time-out: every step is an event the test makes itself.
#include "station/station.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace corvel {
namespace {

// A terminal pair whose far end is held open and never answers.
class SilentAdapter {
 public:
  SilentAdapter() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    path = ptsname(master);
    held = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(held, &tio);
    cfmakeraw(&tio);
    tcsetattr(held, TCSANOW, &tio);
  }
  ~SilentAdapter() {
    if (held >= 0) close(held);
    if (master >= 0) close(master);
  }
  const std::string& Path() const { return path; }

 private:
  int master = -1;
  int held = -1;
  std::string path;
};

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct Watched {
  QTemporaryDir dir;
  std::string Slot(const std::string& name) const {
    return dir.filePath(QString::fromStdString(name)).toStdString();
  }
};

TEST(Station, PausedSlotsWaitAndStartOnResume) {
  Watched folder;
  StationPlan plan;
  plan.watchDir = folder.dir.path();
  Station station(plan);
  std::vector<SlotPhase> phases;
  std::vector<TrackerReport> reports;
  station.onSlotChanged = [&](const SlotState& state) { phases.push_back(state.phase); };
  station.onSessionFinished = [&](const TrackerReport& report) { reports.push_back(report); };
  std::string error;
  ASSERT_TRUE(station.Start(error)) << error;

  station.SetPaused(true);
  SilentAdapter adapter;
  ASSERT_EQ(symlink(adapter.Path().c_str(), folder.Slot("slot-1").c_str()), 0);
  Settle();
  EXPECT_EQ(phases, std::vector<SlotPhase>{SlotPhase::Waiting});
  EXPECT_EQ(station.Running(), 0u);

  station.SetPaused(false);
  EXPECT_EQ(phases.back(), SlotPhase::Running);
  EXPECT_EQ(station.Running(), 1u);

  // Pulled out mid-session: reported at once as a lost line, and the slot empties.
  unlink(folder.Slot("slot-1").c_str());
  Settle();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].reason, "line lost");
  EXPECT_EQ(reports[0].failedStep, "read_info");
  EXPECT_EQ(reports[0].slot, "slot-1");
  EXPECT_EQ(reports[0].port, adapter.Path());
  EXPECT_EQ(phases.back(), SlotPhase::Empty);
  EXPECT_EQ(station.Running(), 0u);
}

TEST(Station, InterruptEndsEverySessionOnceAndLeavesWaitingOnesUnreported) {
  Watched folder;
  StationPlan plan;
  plan.watchDir = folder.dir.path();
  Station station(plan);
  std::vector<TrackerReport> reports;
  station.onSessionFinished = [&](const TrackerReport& report) { reports.push_back(report); };
  std::string error;
  ASSERT_TRUE(station.Start(error)) << error;

  SilentAdapter first;
  SilentAdapter second;
  SilentAdapter later;
  ASSERT_EQ(symlink(first.Path().c_str(), folder.Slot("a").c_str()), 0);
  ASSERT_EQ(symlink(second.Path().c_str(), folder.Slot("b").c_str()), 0);
  Settle();
  station.SetPaused(true);
  ASSERT_EQ(symlink(later.Path().c_str(), folder.Slot("c").c_str()), 0);
  Settle();
  EXPECT_EQ(station.Running(), 2u);

  station.Interrupt();
  Settle();
  ASSERT_EQ(reports.size(), 2u);
  for (const TrackerReport& report : reports) {
    EXPECT_EQ(report.reason, "interrupted");
    EXPECT_NE(report.slot, "c");
  }
  EXPECT_EQ(station.Running(), 0u);
  // Unplugging what was already reported reports nothing more.
  unlink(folder.Slot("a").c_str());
  Settle();
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace corvel
