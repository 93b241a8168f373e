/*
 * Works out what to show of each station from its last published data and the time now. ViewOfLine
 * chooses the stations, and ViewOfStation gives each its status and times its running steps,
 * adding to the line's stall count through a reference. No clock is read here: the caller's `now`
 * serves the whole line, so the stations are judged at one instant.
 */
#include "board/line_state.h"

#include <algorithm>
#include <map>

namespace corvel {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

StationView ViewOfStation(const StationLive& station, const StepMedians& medians, WallTime now,
                          int& stalls) {
  StationView view;
  view.station = station.station;
  // Cut to whole seconds, so 15.9 s of silence is 15 and still online; offline starts at 16 s.
  // Stopped is tested first, so a stopped station does not turn offline as it stays quiet.
  const seconds quiet = duration_cast<seconds>(now - station.lastSeen);
  if (station.stopped) {
    view.status = StationStatus::Stopped;
    view.statusText = "stopped";
  } else if (quiet > OFFLINE_AFTER) {
    view.status = StationStatus::Offline;
    view.statusText = OfflineText(quiet);
  } else {
    view.status = StationStatus::Online;
    view.statusText = "online";
  }
  for (const SlotLive& slot : station.slotRows) {
    SlotView shown{slot, std::nullopt, false};
    // A stopped or silent station's steps are not running any more: nothing to time.
    if (view.status == StationStatus::Online && slot.state == SlotState::Working &&
        slot.stepStarted && !slot.step.empty()) {
      // A start later than `now`, as when two machines' clocks differ, counts as 0 rather than as
      // a negative time.
      shown.inStep = std::max(milliseconds(0), duration_cast<milliseconds>(now - *slot.stepStarted));
      shown.stalled = Stalled(medians, slot.step, *shown.inStep);
      if (shown.stalled) ++stalls;
    }
    view.tiles.push_back(std::move(shown));
  }
  // The view keeps its own copy and so does not depend on the caller's list.
  view.live = station;
  return view;
}

}  // namespace

// Units are cut, not rounded: 119 s is "1 min", and 11 100 s is 185 min, so "3 h 5 min".
std::string OfflineText(seconds since) {
  const long long s = since.count();
  if (s < 60) return "offline for " + std::to_string(s) + " s";
  const long long minutes = s / 60;
  if (minutes < 60) return "offline for " + std::to_string(minutes) + " min";
  return "offline for " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) +
         " min";
}

// Compares with the words LivePhaseName gives, so there is no second list of words; a new state
// must be added to this loop or it reads as Empty.
SlotState SlotStateNamed(const std::string& name) {
  for (const SlotState state : {SlotState::Empty, SlotState::Working, SlotState::Configured,
                                SlotState::Failed, SlotState::Skipped}) {
    if (name == LivePhaseName(state)) return state;
  }
  return SlotState::Empty;
}

const char* StationStatusName(StationStatus status) {
  switch (status) {
    case StationStatus::Online:
      return "online";
    case StationStatus::Stopped:
      return "stopped";
    case StationStatus::Offline:
      return "offline";
    case StationStatus::NotSeen:
      return "not_seen";
  }
  // Reached only by a value outside the enum. Without a default case, the compiler can warn of a
  // status left out above.
  return "not_seen";
}

LineView ViewOfLine(const std::vector<StationLive>& live,
                    const std::optional<std::vector<std::string>>& expected,
                    const StepMedians& medians, WallTime now) {
  std::map<std::string, const StationLive*> byName;
  for (const StationLive& station : live) {
    // A new name gets a null pointer from the map, which marks its first row. On equal times the
    // earlier row stays.
    const StationLive*& known = byName[station.station];
    // Two rows of one name (a station moved to another host): the one heard from last.
    if (!known || station.lastSeen > known->lastSeen) known = &station;
  }
  LineView line;
  if (expected) {
    // Sorted first because unique drops only neighbouring repeats; a name listed twice would
    // otherwise show twice and count its stalls twice.
    std::vector<std::string> names = *expected;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
      const auto found = byName.find(name);
      if (found == byName.end()) {
        line.stations.push_back(StationView{name, StationStatus::NotSeen, "not seen", {}, {}});
      } else {
        line.stations.push_back(ViewOfStation(*found->second, medians, now, line.stalls));
      }
    }
    return line;
  }
  // The map is ordered by name, so the stations come out sorted without a further step.
  for (const auto& [name, station] : byName) {
    if (now - station->lastSeen <= SEEN_WITHIN) {
      line.stations.push_back(ViewOfStation(*station, medians, now, line.stalls));
    }
  }
  return line;
}

}  // namespace corvel
