// What a running station shows of itself while it works, for a live board of the whole line: one
// row for the station and one per slot, each replaced as it changes. Not records: nothing here is
// chained or kept, and a value that cannot be written at once is simply overtaken by the next.
// The station (station/) publishes; the history (history/) writes the rows off the ports' thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace corvel {

// How often a running station's row is written again, as a sign of life.
inline constexpr std::chrono::milliseconds LIVE_BEAT{5000};

// The station as a whole; the history adds the host, the program and its version.
struct LiveStationState {
  std::string station;
  std::string profile;  // the profile's file name
  std::optional<std::string> operatorName;
  std::chrono::system_clock::time_point started{};  // when the station began watching
};

enum class LiveSlotPhase { Empty, Working, Configured, Failed, Skipped };

// The words the rows hold, one per phase.
inline const char* LivePhaseName(LiveSlotPhase phase) {
  switch (phase) {
    case LiveSlotPhase::Empty:
      return "empty";
    case LiveSlotPhase::Working:
      return "working";
    case LiveSlotPhase::Configured:
      return "configured";
    case LiveSlotPhase::Failed:
      return "failed";
    case LiveSlotPhase::Skipped:
      return "skipped";
  }
  return "empty";
}

struct LiveSlotState {
  std::string station;
  std::string slot;
  LiveSlotPhase phase = LiveSlotPhase::Empty;
  std::optional<std::string> port;  // while a tracker is plugged
  std::optional<std::string> imei;  // once Read Info has answered
  std::optional<std::string> step;  // the step being sent now
  std::optional<std::chrono::system_clock::time_point> stepStarted;
  std::optional<std::chrono::system_clock::time_point> sessionStarted;
  // The last session's end in this slot (kept when the tracker is unplugged): configured, failed
  // or skipped, and why it failed.
  std::optional<LiveSlotPhase> lastOutcome;
  std::optional<std::string> lastReason;
};

class LiveState {
 public:
  virtual ~LiveState() = default;

  // Both return at once, whatever the database is doing; the latest value of a row wins.
  // The station's row; published again as a sign of life.
  virtual void PublishStation(const LiveStationState& station) = 0;
  virtual void PublishSlot(const LiveSlotState& slot) = 0;
};

}  // namespace corvel
