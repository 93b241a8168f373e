// The shift's counts since the window opened (or since "Reset counters"): configured, failed,
// skipped, and trackers per hour.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "session/tracker_report.h"

namespace corvel {

enum class SessionOutcome { Configured, Failed, Skipped };

SessionOutcome OutcomeOf(const TrackerReport& report);

class ShiftCounters {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ShiftCounters(Clock::time_point start) : since(start) {}

  void Count(SessionOutcome outcome);
  void Reset(Clock::time_point now);

  std::size_t Configured() const { return configured; }
  std::size_t Failed() const { return failed; }
  std::size_t Skipped() const { return skipped; }
  std::size_t Total() const { return configured + failed + skipped; }
  // Every finished session per hour since the counting began; the first minute counts as a whole
  // minute, so one early tracker does not read as thousands an hour.
  double PerHour(Clock::time_point now) const;

 private:
  Clock::time_point since;
  std::size_t configured = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
};

// "4.5" below ten an hour, "48" above.
std::string PerHourText(double perHour);

}  // namespace corvel
