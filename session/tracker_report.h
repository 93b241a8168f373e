// What one tracker's run came to: each step with its outcome, tries and time, and the run's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// The failed step of a port that could not be opened.
inline constexpr std::string_view OPEN_STEP = "open";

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
  std::string failedStep;  // empty when ok; OPEN_STEP when the port could not be used
  std::string reason;      // empty when ok
  std::vector<StepReport> steps;
  std::chrono::milliseconds ms{0};
  std::optional<std::string> slot;                  // the station's slot; none outside a station
  std::chrono::system_clock::time_point started{};  // the session's start, UTC
};

// The port never opened: the session failed at OPEN_STEP before any step was sent. The one test
// of it, for what is recorded, retried and reported.
inline bool NeverOpened(const TrackerReport& report) {
  return !report.ok && report.failedStep == OPEN_STEP && report.steps.empty();
}

// The session's result as the report, the history and the export word it: "ok", "failed",
// "skipped".
inline std::string ResultWord(const TrackerReport& report) {
  if (!report.ok) return "failed";
  return report.skipped ? "skipped" : "ok";
}

}  // namespace corvel
