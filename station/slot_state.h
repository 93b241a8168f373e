// What the operator sees of one slot of a station: which tracker is in it and how far its
// session has come. Plain values, no toolkit, so both faces of the station show the same thing.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace corvel {

enum class SlotPhase { Empty, Waiting, Running, Configured, Failed, Skipped };
// Waiting: a tracker is plugged but no session runs yet (the station is paused, or its open is
// being retried).

struct SlotState {
  std::string slot;  // the entry's / socket's name, as shown to the operator
  std::string port;  // the device path opened (empty while Empty)
  SlotPhase phase = SlotPhase::Empty;
  std::optional<std::string> imei;      // once Read Info has answered
  std::optional<std::string> deviceId;  // the device ID being sent / sent, when any
  std::string step;                     // the step being sent now ("read_info", "device_id", ...)
  std::chrono::system_clock::time_point stepStarted{};  // when that step began (UTC)
  std::size_t stepsDone = 0;                            // steps finished so far
  std::size_t stepCount = 0;  // every step of this session, Read Info included
  std::chrono::system_clock::time_point started{};  // the session's start (UTC)
  std::chrono::milliseconds ms{0};                  // elapsed (final once finished)
  std::string failedStep;                           // when Failed
  std::string reason;                               // when Failed
};

}  // namespace corvel
