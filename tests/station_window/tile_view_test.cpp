// What a tile says for each phase of its slot: the words, the symbol and the tone together, and
// the accessible name a screen reader speaks.
#include "station_window/tile_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvel {
namespace {

using namespace std::chrono_literals;

// A fixed moment in place of the clock, so the elapsed times come out the same on each run. A
// million hours is 3.6e18 nanoseconds, which still fits a signed 64-bit count (about 9.2e18).
const auto T0 = std::chrono::system_clock::time_point{} + 1'000'000h;

// A state with all of the tracker's fields filled, whatever the phase, so the cases also show what
// ViewOf leaves out. With 2 of 7 steps done a running tile reads "step 3 of 7", and the 4200 ms
// give "4.2 s" once the session has ended.
SlotState Plugged(SlotPhase phase) {
  SlotState state;
  state.slot = "hub-3";
  state.port = "/dev/pts/7";
  state.phase = phase;
  state.imei = "356938035643809";
  state.deviceId = "12345678901";
  state.step = "server_address";
  state.stepsDone = 2;
  state.stepCount = 7;
  state.started = T0;
  state.ms = 4200ms;
  return state;
}

struct TileCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores only, as GoogleTest requires.
  const char* name;
  SlotState state;
  TileTone tone;
  const char* symbol;
  const char* headline;
  const char* detail;
  const char* elapsed;
  // The steps to show as done: 2 while running or after a failure, but all 7 for a configured or
  // skipped tracker and 0 for an empty slot, though the state says 2 in each of them.
  std::size_t progress;
  const char* accessibleName;
};

// GoogleTest finds this by the argument's type, so it must stay in TileCase's namespace. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const TileCase& c, std::ostream* out) {
  *out << c.name;
}

class TileViewTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileViewTest, SaysTheOutcomeInWordsSymbolAndTone) {
  const TileCase& c = GetParam();
  // Now is 65 seconds after the start, hence "1:05" for a running session. An ended one shows its
  // own 4.2 s, however long ago it ended.
  const TileView view = ViewOf(c.state, T0 + 65s);
  EXPECT_EQ(view.tone, c.tone);
  EXPECT_EQ(view.symbol, c.symbol);
  EXPECT_EQ(view.headline, c.headline);
  EXPECT_EQ(view.detail, c.detail);
  EXPECT_EQ(view.elapsed, c.elapsed);
  EXPECT_EQ(view.progress, c.progress);
  EXPECT_EQ(view.accessibleName, c.accessibleName);
  EXPECT_EQ(view.slot, "hub-3");
}

SlotState Emptied() {
  // A slot emptied after a session: nothing of the last tracker stays on it.
  SlotState state = Plugged(SlotPhase::Empty);
  // Only the port is cleared. The IMEI, the device id and the steps are still in the state, so it
  // is ViewOf that must keep them off an empty tile.
  state.port.clear();
  return state;
}

// The state's step stays "server_address", so a tile that reads "at apn" took its words from
// failedStep.
SlotState FailedAt(std::string step, std::string reason) {
  SlotState state = Plugged(SlotPhase::Failed);
  state.failedStep = std::move(step);
  state.reason = std::move(reason);
  return state;
}

// A tracker that has not told who it is yet: no IMEI, no device id and no step done, which a
// running tile shows as "step 1 of 7".
SlotState WithoutImei(SlotPhase phase) {
  SlotState state = Plugged(phase);
  state.imei.reset();
  state.deviceId.reset();
  state.step = "read_info";
  state.stepsDone = 0;
  return state;
}

INSTANTIATE_TEST_SUITE_P(
    Phases, TileViewTest,
    ::testing::Values(
        TileCase{"empty", Emptied(), TileTone::Empty, "\u25CB", "EMPTY", "plug a tracker in", "", 0,
                 "hub-3: empty"},
        TileCase{"waiting", WithoutImei(SlotPhase::Waiting), TileTone::Waiting, "\u2016", "WAITING",
                 "tracker plugged in, waiting to start", "", 0, "hub-3: waiting"},
        // A running session's time is counted from its start to now, not its last report.
        TileCase{"running_before_read_info", WithoutImei(SlotPhase::Running), TileTone::Running,
                 "\u25B6", "RUNNING", "read_info, step 1 of 7", "1:05", 0,
                 "hub-3: running read_info, step 1 of 7"},
        TileCase{"running", Plugged(SlotPhase::Running), TileTone::Running, "\u25B6", "RUNNING",
                 "server_address, step 3 of 7", "1:05", 2,
                 "hub-3: running server_address, step 3 of 7, IMEI 356938035643809"},
        TileCase{"configured", Plugged(SlotPhase::Configured), TileTone::Good, "\u2714",
                 "CONFIGURED", "unplug it", "4.2 s", 7, "hub-3: configured, IMEI 356938035643809"},
        TileCase{"failed", FailedAt("apn", "no reply"), TileTone::Bad, "\u2716", "FAILED",
                 "at apn: no reply", "4.2 s", 2,
                 "hub-3: failed at apn: no reply, IMEI 356938035643809"},
        TileCase{"failed_open", FailedAt("open", "No such file or directory"), TileTone::Bad,
                 "\u2716", "FAILED", "at open: No such file or directory", "4.2 s", 2,
                 "hub-3: failed at open: No such file or directory, IMEI 356938035643809"},
        TileCase{"skipped", Plugged(SlotPhase::Skipped), TileTone::Skipped, "\u21B7", "SKIPPED",
                 "done before, unplug it", "4.2 s", 7,
                 "hub-3: skipped, done before, IMEI 356938035643809"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TileView, AConfiguredTrackersLabelIsOnItsTileAFailedOneAsAWarning) {
  // The label's text decides: "printed" and "written" are put before "unplug it", while a text
  // that starts with "failed" replaces it with a warning. The spoken name mentions the label only
  // in that last case.
  const struct {
    SlotPhase phase;
    std::optional<std::string> label;
    const char* detail;
    bool warning;
    const char* accessibleName;
  } cases[] = {
      {SlotPhase::Configured, std::nullopt, "unplug it", false,
       "hub-3: configured, IMEI 356938035643809"},
      {SlotPhase::Configured, "printed", "label printed, unplug it", false,
       "hub-3: configured, IMEI 356938035643809"},
      {SlotPhase::Configured, "written", "label written, unplug it", false,
       "hub-3: configured, IMEI 356938035643809"},
      {SlotPhase::Configured, "failed: the queue labels is stopped",
       "\u26A0 label failed: the queue labels is stopped", true,
       "hub-3: configured, label failed: the queue labels is stopped, IMEI 356938035643809"},
      // Only a configured tracker has a label to speak of.
      {SlotPhase::Skipped, "failed: timed out", "done before, unplug it", false,
       "hub-3: skipped, done before, IMEI 356938035643809"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label.value_or("no label"));
    // The label is an argument of its own, not part of the slot's state; the table of phases above
    // calls ViewOf without one.
    const TileView view = ViewOf(Plugged(c.phase), T0, c.label);
    EXPECT_EQ(view.detail, c.detail);
    EXPECT_EQ(view.warning, c.warning);
    EXPECT_EQ(view.accessibleName, c.accessibleName);
    // The tracker is configured whatever became of its label.
    EXPECT_EQ(view.tone, c.phase == SlotPhase::Configured ? TileTone::Good : TileTone::Skipped);
  }
}

// An unknown IMEI or device id gives an empty text, with no bare "IMEI" or "ID" in front of
// nothing. An empty slot shows none even though its state still holds one.
TEST(TileView, ShowsIdentityOnlyOnceKnown) {
  EXPECT_EQ(ViewOf(WithoutImei(SlotPhase::Running), T0).imei, "");
  EXPECT_EQ(ViewOf(WithoutImei(SlotPhase::Running), T0).deviceId, "");
  EXPECT_EQ(ViewOf(Plugged(SlotPhase::Running), T0).imei, "IMEI 356938035643809");
  EXPECT_EQ(ViewOf(Plugged(SlotPhase::Running), T0).deviceId, "ID 12345678901");
  EXPECT_EQ(ViewOf(Emptied(), T0).imei, "");
}

TEST(TileView, ElapsedTextGrowsIntoHours) {
  // Part seconds are cut off, not rounded, so 59,999 ms is still "0:59". From an hour on the hours
  // lead: 3723 s is 3600 + 120 + 3, "1:02:03". A time below zero, as when the clock is set back
  // during a session, reads "0:00".
  EXPECT_EQ(ElapsedText(0ms), "0:00");
  EXPECT_EQ(ElapsedText(59'999ms), "0:59");
  EXPECT_EQ(ElapsedText(750s), "12:30");
  EXPECT_EQ(ElapsedText(3723s), "1:02:03");
  EXPECT_EQ(ElapsedText(-5s), "0:00");
  // Under a minute an ended session is told in tenths of a second, 412 ms as "0.4 s"; 61 s already
  // has the minutes form, "1:01".
  EXPECT_EQ(SessionTimeText(412ms), "0.4 s");
  EXPECT_EQ(SessionTimeText(59'940ms), "59.9 s");
  EXPECT_EQ(SessionTimeText(61s), "1:01");
}

TEST(TileView, SlotsSortAsAnOperatorCountsSockets) {
  // Runs of digits compare as numbers, so a-9 comes before a-10. "hub-02x" has the number 2 and
  // then an x, which puts it after "hub-2" and before "hub-10". The repeated "hub-2" must come
  // through the sort as two entries.
  std::vector<std::string> slots = {"hub-10",  "hub-2", "hub-1", "b",
                                    "hub-02x", "a-9",   "a-10",  "hub-2"};
  std::sort(slots.begin(), slots.end(), SlotNameLess);
  EXPECT_EQ(slots, (std::vector<std::string>{"a-9", "a-10", "b", "hub-1", "hub-2", "hub-2",
                                             "hub-02x", "hub-10"}));
  // std::sort needs an order in which no name comes before itself.
  EXPECT_FALSE(SlotNameLess("hub-2", "hub-2"));
  // The two names have the same number but are different slots, so exactly one must come first. If
  // neither did, their order on the wall could depend on which was plugged in earlier.
  EXPECT_TRUE(SlotNameLess("hub-02", "hub-2") != SlotNameLess("hub-2", "hub-02"));
}

}  // namespace
}  // namespace corvel
