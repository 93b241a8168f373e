/*
 * Turns a slot's state into the texts, symbol, tone and progress numbers a tile shows, and gives
 * the order in which slot names sort. ViewOf fills the fields the phases share, lets the phase's
 * case override them, and builds the accessible name last from the finished state text. The
 * helpers before it format step counts, failures and times. Nothing here keeps state or reads a
 * clock: the current time and the label's outcome come in as arguments, so equal inputs give equal
 * views.
 */
#include "station_window/tile_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "session/label_facts.h"

namespace corvel {
namespace {

// Counts the step under way, not those finished: 3 done of 5 reads "step 4 of 5". The cap keeps 5
// done of 5 at "step 5 of 5" rather than 6.
std::string StepCount(const SlotState& state) {
  return "step " +
         std::to_string(state.stepsDone + 1 > state.stepCount ? state.stepCount
                                                              : state.stepsDone + 1) +
         " of " + std::to_string(state.stepCount);
}

// Either part may be missing: step "apn" with reason "no answer" gives "at apn: no answer",
// without the step it is "failed: no answer", and with neither just "failed".
std::string FailureText(const SlotState& state) {
  std::string text = state.failedStep.empty() ? std::string("failed") : "at " + state.failedStep;
  if (!state.reason.empty()) text += ": " + state.reason;
  return text;
}

}  // namespace

// Whole seconds, cut off and not rounded; a negative time counts as 0. 65,000 ms gives "1:05" and
// 3,725,000 ms gives "1:02:05".
std::string ElapsedText(std::chrono::milliseconds elapsed) {
  const long long seconds = elapsed.count() < 0 ? 0 : elapsed.count() / 1000;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

// Below a minute it shows tenths, so 8,400 ms gives "8.4 s"; from a minute on it hands over to
// ElapsedText.
std::string SessionTimeText(std::chrono::milliseconds elapsed) {
  if (elapsed >= std::chrono::minutes(1)) return ElapsedText(elapsed);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s",
                static_cast<double>(std::max<long long>(elapsed.count(), 0)) / 1000.0);
  return text;
}

TileView ViewOf(const SlotState& state, std::chrono::system_clock::time_point now,
                const std::optional<std::string>& label) {
  TileView view;
  view.slot = state.slot;
  if (state.imei) view.imei = "IMEI " + *state.imei;
  if (state.deviceId) view.deviceId = "ID " + *state.deviceId;
  view.progress = state.stepsDone;
  view.progressMax = state.stepCount;
  view.elapsed = SessionTimeText(state.ms);
  switch (state.phase) {
    case SlotPhase::Empty:
      // Starts over from a blank view, so an IMEI, ID, progress or time still in the state does
      // not appear on an empty tile.
      view = TileView{};
      view.slot = state.slot;
      view.tone = TileTone::Empty;
      view.symbol = "\u25CB";  // ○
      view.headline = "EMPTY";
      view.detail = "plug a tracker in";
      view.state = "empty";
      break;
    case SlotPhase::Waiting:
      view.tone = TileTone::Waiting;
      view.symbol = "\u2016";  // ‖
      view.headline = "WAITING";
      view.detail = "tracker plugged in, waiting to start";
      view.state = "waiting";
      // Drops the step total and time set before the switch, since no step has begun yet.
      view.progressMax = 0;
      view.elapsed.clear();
      break;
    case SlotPhase::Running: {
      view.tone = TileTone::Running;
      view.symbol = "\u25B6";  // ▶
      view.headline = "RUNNING";
      const std::string step = state.step.empty() ? std::string("opening") : state.step;
      view.detail = step + (state.stepCount > 0 ? ", " + StepCount(state) : std::string());
      view.state = "running " + view.detail;
      // A default start time means none was recorded; the time from state.ms then stays.
      if (state.started != std::chrono::system_clock::time_point{}) {
        view.elapsed =
            ElapsedText(std::chrono::duration_cast<std::chrono::milliseconds>(now - state.started));
      }
      break;
    }
    case SlotPhase::Configured:
      view.tone = TileTone::Good;
      view.symbol = "\u2714";  // ✔
      view.headline = "CONFIGURED";
      view.detail = "unplug it";
      view.state = "configured";
      view.progress = view.progressMax;
      // A failed label changes the detail and raises the warning, but the tone stays Good because
      // the tracker itself was configured.
      if (label && LabelFailed(*label)) {
        view.warning = true;
        view.detail = "\u26A0 label " + *label;  // ⚠
        view.state += ", label " + *label;
      } else if (label) {
        view.detail = "label " + *label + ", unplug it";
      }
      break;
    case SlotPhase::Failed:
      view.tone = TileTone::Bad;
      view.symbol = "\u2716";  // ✖
      view.headline = "FAILED";
      view.detail = FailureText(state);
      view.state = "failed " + view.detail;
      break;
    case SlotPhase::Skipped:
      view.tone = TileTone::Skipped;
      view.symbol = "\u21B7";  // ↷
      view.headline = "SKIPPED";
      view.detail = "done before, unplug it";
      view.state = "skipped, done before";
      view.progress = view.progressMax;
      break;
  }
  // Must follow the switch, as each case sets the state text it reads.
  view.accessibleName = view.slot + ": " + view.state;
  if (state.phase != SlotPhase::Empty && state.imei) view.accessibleName += ", IMEI " + *state.imei;
  return view;
}

// Orders digit runs by value, so "slot2" comes before "slot10", and other characters one by one.
bool SlotNameLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (digitA && digitB) {
      std::size_t endA = i;
      std::size_t endB = j;
      while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
      while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
      // Compare the numbers without leading zeros: the longer one is the larger.
      std::size_t startA = i;
      // Stripping stops at the last digit, so "000" still compares as "0".
      std::size_t startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      // The digits are compared as text and never converted, so a run of any length cannot
      // overflow. At equal length, text order is number order.
      const std::string_view numberA(a.data() + startA, endA - startA);
      const std::string_view numberB(b.data() + startB, endB - startB);
      if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
      if (numberA != numberB) return numberA < numberB;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // At least one name is used up here, so the one with nothing left goes first: "usb" before
  // "usb1".
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  // Reached when names differ at most in leading zeros; plain text order puts "slot07" before
  // "slot7", so two different names never count as equal.
  return a < b;
}

}  // namespace corvel
