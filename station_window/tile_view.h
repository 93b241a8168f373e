// What one tile says about its slot, worked out from the station's SlotState without a toolkit,
// so the words, the tone and the accessible name are tested without widgets.
//
//   SlotState ─► TileView { texts, progress, tone } ─► the tile widget sets its labels and colour
//
// The outcome is always told three ways: a tone (the tile's colour), a word and a symbol, so
// colour is never the only signal.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "station/slot_state.h"

namespace corvel {

// The tile's colour family; the widget maps each to its palette.
enum class TileTone { Empty, Waiting, Running, Good, Bad, Skipped };

struct TileView {
  std::string slot;      // the slot's name as the station gives it
  std::string symbol;    // one character beside the outcome word
  std::string headline;  // "CONFIGURED", "FAILED", "SKIPPED", "RUNNING", "WAITING", "EMPTY"
  std::string imei;      // "IMEI 356938035643809", empty until known
  std::string deviceId;  // "ID 12345678901", empty when none
  // The step being sent, the failed step and reason, what an empty slot waits for, or the
  // configured tracker's label.
  std::string detail;
  bool warning = false;         // the detail is a warning: the tracker's label failed
  std::size_t progress = 0;     // steps done
  std::size_t progressMax = 0;  // every step of the session; 0: no bar
  std::string elapsed;          // "0:07"; empty while the slot is empty
  TileTone tone = TileTone::Empty;
  std::string state;           // the state in words, as the accessible name gives it
  std::string accessibleName;  // "<slot>: <state>[, IMEI <imei>]"
};

// `now` gives the elapsed time of a session still running; a finished one shows its own time.
// `label` is the outcome of a configured tracker's label, once it is in; a failed one is a
// warning, and the tracker stays configured.
TileView ViewOf(const SlotState& state, std::chrono::system_clock::time_point now,
                const std::optional<std::string>& label = std::nullopt);

// "0:07", "12:30", "1:02:03"
std::string ElapsedText(std::chrono::milliseconds elapsed);
// A finished session's time: "0.4 s" and "12.3 s" below a minute (most take a few seconds),
// then as ElapsedText.
std::string SessionTimeText(std::chrono::milliseconds elapsed);

// Slot names in the order an operator counts sockets: "hub-2" before "hub-10".
bool SlotNameLess(const std::string& a, const std::string& b);

}  // namespace corvel
