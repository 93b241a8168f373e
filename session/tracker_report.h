// What one tracker's run came to: each step with its outcome, tries and time, and the run's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvel {

struct StepReport {
  std::string step;  // read_info, device_id, server_address, ...
  bool ok = false;
  std::uint32_t tries = 0;  // frames written: the first and every retransmission
  std::chrono::milliseconds ms{0};
};

struct TrackerReport {
  std::string port;                 // as the operator gave it
  std::optional<std::string> imei;  // 15 digits; none when Read Info did not report one
  bool ok = false;
  bool skipped = false;    // with ok: it had these settings already, only Read Info was sent
  std::string failedStep;  // empty when ok; "open" when the port could not be used
  std::string reason;      // empty when ok
  std::vector<StepReport> steps;
  std::chrono::milliseconds ms{0};
  std::optional<std::string> slot;                  // the station's slot; none outside a station
  std::chrono::system_clock::time_point started{};  // the session's start, UTC
};

}  // namespace corvel
