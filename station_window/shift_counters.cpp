/*
 * Sorts reports into three outcomes, counts them and works out the hourly rate, which PerHourText
 * words. The caller passes the time in, so no clock is read here.
 */
#include "station_window/shift_counters.h"

#include <algorithm>
#include <cstdio>

namespace corvel {

SessionOutcome OutcomeOf(const TrackerReport& report) {
  if (!report.ok) return SessionOutcome::Failed;
  return report.skipped ? SessionOutcome::Skipped : SessionOutcome::Configured;
}

void ShiftCounters::Count(SessionOutcome outcome) {
  switch (outcome) {
    case SessionOutcome::Configured:
      ++configured;
      break;
    case SessionOutcome::Failed:
      ++failed;
      break;
    case SessionOutcome::Skipped:
      ++skipped;
      break;
  }
}

void ShiftCounters::Reset(Clock::time_point now) {
  *this = ShiftCounters(now);
}

double ShiftCounters::PerHour(Clock::time_point now) const {
  // Three sessions after 20 seconds count as three in one minute, so 180 an hour and not 540.
  const auto elapsed = std::max<Clock::duration>(now - since, std::chrono::minutes(1));
  const double hours = std::chrono::duration<double, std::ratio<3600>>(elapsed).count();
  return static_cast<double>(Total()) / hours;
}

std::string PerHourText(double perHour) {
  char text[32];
  // The choice is made before rounding: 9.96 reads "10.0", while 10.4 reads "10".
  std::snprintf(text, sizeof text, perHour < 10 ? "%.1f" : "%.0f", perHour);
  return text;
}

}  // namespace corvel
