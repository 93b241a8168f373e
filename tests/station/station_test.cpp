// The station in-process on a watched folder, with pseudo-terminals for adapters that never
// answer (or never open): what the slots go through when paused, resumed, unplugged and
// interrupted, and what each session leaves. Nothing here waits for a time-out: every step is an
// event the test makes itself.
#include "station/station.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "session/session_history.h"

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

// A terminal whose other side is never unlocked: opening it fails every time.
class LockedAdapter {
 public:
  LockedAdapter() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0) path = ptsname(master);
  }
  ~LockedAdapter() {
    if (master >= 0) close(master);
  }
  const std::string& Path() const { return path; }

 private:
  int master = -1;
  std::string path;
};

// A history that keeps what it is given, journaled at once.
class KeptHistory final : public SessionHistory {
 public:
  bool SkipDone() const override { return false; }
  std::string Fingerprint(std::span<const CommandFrame> frames) const override {
    return "fingerprint of " + std::to_string(frames.size());
  }
  void LookUpDone(std::string, std::string,
                  std::function<void(std::optional<DoneBefore>)> answer) override {
    answer(std::nullopt);
  }
  bool GuardsDeviceIds() const override { return false; }
  void LookUpDeviceId(std::string, std::string,
                      std::function<void(std::optional<DeviceIdOwner>)> answer) override {
    answer(std::nullopt);
  }
  void Record(const SessionRecord& record,
              std::function<void(const SessionRecord&)> journaled) override {
    records.push_back(record);
    if (journaled) journaled(record);
  }

  std::vector<SessionRecord> records;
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
  station.onSessionFinished = [&](const SessionRecord& ended) { reports.push_back(ended.report); };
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
  station.onSessionFinished = [&](const SessionRecord& ended) { reports.push_back(ended.report); };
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

// Each session ends as one record, the one its owner is told of and the one the history keeps:
// a session whose port opened (recorded by its run) and one whose open was still being tried
// again (recorded by the station), both interrupted.
TEST(Station, EachSessionIsRecordedOnceAsItIsReported) {
  Watched folder;
  KeptHistory history;
  StationPlan plan;
  plan.watchDir = folder.dir.path();
  plan.history = &history;
  plan.stamp = RecordStamp{"bench-1", "tracker.ini", {}};
  Station station(plan);
  std::vector<SessionRecord> reported;
  station.onSessionFinished = [&](const SessionRecord& ended) { reported.push_back(ended); };
  std::string error;
  ASSERT_TRUE(station.Start(error)) << error;

  SilentAdapter opened;
  LockedAdapter neverOpens;
  ASSERT_FALSE(neverOpens.Path().empty());
  ASSERT_EQ(symlink(opened.Path().c_str(), folder.Slot("a").c_str()), 0);
  ASSERT_EQ(symlink(neverOpens.Path().c_str(), folder.Slot("b").c_str()), 0);
  Settle();
  ASSERT_EQ(station.Running(), 2u);
  EXPECT_TRUE(history.records.empty()) << "an open tried again is not a session yet";

  station.Interrupt();
  Settle();
  ASSERT_EQ(reported.size(), 2u);
  ASSERT_EQ(history.records.size(), 2u);
  for (const SessionRecord& told : reported) {
    SCOPED_TRACE(told.report.slot.value_or("?"));
    const auto kept = std::find_if(history.records.begin(), history.records.end(),
                                   [&](const SessionRecord& r) { return r.id == told.id; });
    ASSERT_NE(kept, history.records.end());
    EXPECT_FALSE(told.id.empty());
    EXPECT_EQ(kept->report.slot, told.report.slot);
    EXPECT_EQ(kept->report.failedStep, told.report.failedStep);
    EXPECT_EQ(kept->report.reason, "interrupted");
    EXPECT_EQ(kept->report.reason, told.report.reason);
    EXPECT_EQ(kept->report.ms, told.report.ms);
    EXPECT_EQ(kept->report.started, told.report.started);
    EXPECT_EQ(kept->station, "bench-1");
    EXPECT_EQ(kept->profile, "tracker.ini");
    EXPECT_EQ(kept->fingerprint, "fingerprint of 0");  // no step planned after Read Info
    EXPECT_EQ(kept->deviceId, std::nullopt);
    EXPECT_EQ(told.report.failedStep, told.report.slot == "a" ? "read_info" : "open");
  }
}

// A socket the operator labelled is named by its label from the plug to the unplug, even when
// the labels change meanwhile; a tracker plugged while sockets are being named stays left alone.
TEST(Station, LabelledSocketsAndPlugsLeftAloneWhileNaming) {
  Watched folder;
  StationPlan plan;
  plan.watchDir = folder.dir.path();
  ASSERT_FALSE(plan.sockets.Add("Bench 1", "left"));
  Station station(plan);
  std::vector<TrackerReport> reports;
  station.onSessionFinished = [&](const SessionRecord& ended) { reports.push_back(ended.report); };
  std::string error;
  ASSERT_TRUE(station.Start(error)) << error;

  SilentAdapter labelled;
  SilentAdapter unlisted;
  ASSERT_EQ(symlink(labelled.Path().c_str(), folder.Slot("left").c_str()), 0);
  ASSERT_EQ(symlink(unlisted.Path().c_str(), folder.Slot("right").c_str()), 0);
  Settle();
  ASSERT_EQ(station.Running(), 2u);
  station.SetSocketNames({});
  unlink(folder.Slot("left").c_str());
  unlink(folder.Slot("right").c_str());
  Settle();
  ASSERT_EQ(reports.size(), 2u);
  std::vector<std::string> names{reports[0].slot.value_or(""), reports[1].slot.value_or("")};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Bench 1", "right"}));

  station.SetLeavingPlugsAlone(true);
  ASSERT_EQ(symlink(labelled.Path().c_str(), folder.Slot("left").c_str()), 0);
  Settle();
  station.SetLeavingPlugsAlone(false);
  EXPECT_EQ(station.Running(), 0u);
  unlink(folder.Slot("left").c_str());
  Settle();
  EXPECT_EQ(reports.size(), 2u) << "a plug left alone is never a session";
}

}  // namespace
}  // namespace corvel
