// The line as the board shows it: each station with its slots as the stations publish them,
// and what the board concludes from them — online, stopped, offline for how long, or expected
// and never seen; a step that has stalled. No toolkit: the reader fills it, the page and the
// JSON show it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "board/stall_rule.h"
#include "session/live_state.h"

namespace corvel {

using WallTime = std::chrono::system_clock::time_point;

// A station whose last sign of life is older than this is offline.
inline constexpr std::chrono::seconds OFFLINE_AFTER{15};
// Without a list of expected stations, the board shows those seen this recently.
inline constexpr std::chrono::hours SEEN_WITHIN{24};

// The slot's states and their words are those the stations publish them in.
using SlotState = LiveSlotPhase;

struct SlotLive {
  std::string slot;
  SlotState state = SlotState::Empty;
  std::optional<std::string> imei;
  std::string step;  // the step under way; empty when none
  std::optional<WallTime> stepStarted;
  std::optional<WallTime> sessionStarted;
  std::string lastOutcome;  // "configured", "failed", "skipped", ...; empty before the first
  std::string reason;       // the last failure's reason
};

struct StationLive {
  std::string station;
  std::string host;
  std::string program;
  std::string version;
  std::optional<std::string> operatorName;
  std::string profile;
  WallTime started;
  WallTime lastSeen;
  bool stopped = false;
  std::vector<SlotLive> slotRows;  // as the station published them
};

enum class StationStatus { Online, Stopped, Offline, NotSeen };

struct SlotView {
  SlotLive live;
  std::optional<std::chrono::milliseconds> inStep;  // how long the step has run
  bool stalled = false;
};

struct StationView {
  std::string station;
  StationStatus status = StationStatus::NotSeen;
  std::string statusText;  // "online", "stopped", "offline for 4 min", "not seen"
  std::optional<StationLive> live;
  std::vector<SlotView> tiles;
};

struct LineView {
  std::vector<StationView> stations;
  int stalls = 0;
};

// "offline for 40 s", "offline for 4 min", "offline for 2 h 5 min".
std::string OfflineText(std::chrono::seconds since);

SlotState SlotStateNamed(const std::string& name);  // Empty for a name it does not know
const char* StationStatusName(StationStatus status);

// The stations shown, in name order: with `expected`, exactly those (one never seen is
// "not seen"); without, those seen within SEEN_WITHIN of `now`.
LineView ViewOfLine(const std::vector<StationLive>& live,
                    const std::optional<std::vector<std::string>>& expected,
                    const StepMedians& medians, WallTime now);

}  // namespace corvel
