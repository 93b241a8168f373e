// The station window's rules without widgets: which changes the lock and running sessions refuse,
// in the operator's words, and the header's and counters' texts.
#include <gtest/gtest.h>

#include <optional>

#include "station_window/change_refusal.h"
#include "station_window/header_lines.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;

// Compared letter for letter with what RefusedChange returns, so a reworded refusal has to be
// changed here as well.
constexpr auto LOCKED_PROFILE = "The profile is locked. Unlock it (\"Lock profile\") to change it.";
constexpr auto RUNNING_PROFILE =
    "Sessions are running: the profile can be changed once they have finished (\"Pause\" stops "
    "new ones from starting).";

// One row of the table: a change asked for, the lock and the number of running sessions at that
// moment, and the answer expected. A refusal of std::nullopt means the change is allowed.
struct RefusalCase {
  StationChange change;
  bool locked;
  std::size_t running;
  std::optional<const char*> refusal;
};

TEST(StationRules, TheLockRefusesEveryChangeAndRunningSessionsAllButTheLabels) {
  // Both reasons can hold at once, as in the row with the lock on and 3 sessions running; the
  // lock's text must win there. Labels with 5 sessions running is the row that sets labels apart
  // from the other changes.
  const RefusalCase cases[] = {
      {StationChange::Profile, false, 0, std::nullopt},
      {StationChange::Profile, true, 0, LOCKED_PROFILE},
      {StationChange::Profile, true, 3, LOCKED_PROFILE},  // the lock is told first
      {StationChange::Profile, false, 1, RUNNING_PROFILE},
      {StationChange::Operator, true, 0,
       "The profile is locked. Unlock it (\"Lock profile\") to change the operator."},
      {StationChange::Operator, false, 2,
       "Sessions are running: the operator can be changed once they have finished (\"Pause\" "
       "stops new ones from starting)."},
      {StationChange::Sockets, true, 0,
       "The profile is locked. Unlock it (\"Lock profile\") to name the sockets."},
      {StationChange::Sockets, false, 1,
       "Sessions are running: the sockets can be named once they have finished (\"Pause\" stops "
       "new ones from starting)."},
      {StationChange::Sockets, false, 0, std::nullopt},
      {StationChange::Labels, true, 0,
       "The profile is locked. Unlock it (\"Lock profile\") to change the labels."},
      // The sessions under way keep the labels they started with.
      {StationChange::Labels, false, 5, std::nullopt},
  };
  for (const RefusalCase& c : cases) {
    const auto refusal = RefusedChange(c.change, c.locked, c.running);
    // The rows share the assertions below, so the trace tells which one failed; the change appears
    // as its enum number.
    SCOPED_TRACE(testing::Message() << "change " << static_cast<int>(c.change) << ", locked "
                                    << c.locked << ", running " << c.running);
    // Must come before the texts are compared: once both sides agree on having a refusal,
    // c.refusal can be dereferenced whenever refusal is set. A mismatch ends the whole test,
    // leaving later rows unchecked.
    ASSERT_EQ(refusal.has_value(), c.refusal.has_value());
    if (refusal) {
      // The left side is a std::string, so this compares the characters and not the pointers.
      EXPECT_EQ(refusal->toStdString(), *c.refusal);
    }
  }
}

TEST(StationRules, TheHeaderNamesFilesKeysPlacesAndNobodyButNoValue) {
  EXPECT_EQ(ProfileLine(QStringLiteral("bench.ini")), QStringLiteral("Profile: bench.ini"));
  EXPECT_EQ(RefusedProfileLine(QStringLiteral("bench.ini")),
            QStringLiteral("No profile in use: bench.ini was refused"));
  EXPECT_EQ(GroupsLine("device_id, apn"), QStringLiteral("Groups: device_id, apn"));
  EXPECT_EQ(HistoryLine("/srv/history.sqlite", "bench-2"),
            QStringLiteral("History: /srv/history.sqlite    Station: bench-2"));
  // An empty database path reads as history being off, while the station's name is still shown.
  EXPECT_EQ(HistoryLine("", "bench-2"), QStringLiteral("History: off    Station: bench-2"));
  EXPECT_EQ(OperatorLine(QStringLiteral("Jane Doe")), QStringLiteral("Operator: Jane Doe"));
  EXPECT_EQ(OperatorLine(QString()), QStringLiteral("Operator: (nobody named)"));
  EXPECT_EQ(LockLine(true),
            QStringLiteral("LOCKED: profile, operator and options cannot be changed"));
  EXPECT_EQ(LockLine(false), QStringLiteral("Unlocked"));
  EXPECT_EQ(WatchLostLine("/run/hub was removed"),
            QStringLiteral("Not watching any more: /run/hub was removed"));
}

TEST(StationRules, TheCountersSayEachOutcomeAndTheRateSinceTheShiftBegan) {
  // A fixed time point instead of the real clock makes the elapsed time exact, and with it the
  // rate.
  const ShiftCounters::Clock::time_point start{};
  ShiftCounters counters(start);
  for (int i = 0; i < 5; ++i) counters.Count(SessionOutcome::Configured);
  counters.Count(SessionOutcome::Failed);
  counters.Count(SessionOutcome::Skipped);
  counters.Count(SessionOutcome::Skipped);
  // The rate counts failed and skipped trackers too: 5 + 1 + 2 = 8 in half an hour is 16 per hour,
  // where the configured ones alone would give 10.
  EXPECT_EQ(CounterLines(counters, start + 30min),
            (QStringList{QStringLiteral("\u2714 Configured: 5"), QStringLiteral("\u2716 Failed: 1"),
                         QStringLiteral("\u21B7 Skipped: 2"),
                         QStringLiteral("Trackers per hour: 16")}));
  // Reset takes the new start time. The check after it reads just the first line, which has to
  // stay the configured count, back from 5 to 0.
  counters.Reset(start + 30min);
  EXPECT_EQ(CounterLines(counters, start + 31min)[0], QStringLiteral("\u2714 Configured: 0"));
}

}  // namespace
}  // namespace corvel
