/*
 * Words the closing total of a station run from its three outcome counts and its run time.
 */
#include "station/station_text.h"

#include <cstdio>

namespace corvel {

std::string StationSummaryLine(std::size_t configured, std::size_t skipped, std::size_t failed,
                               std::chrono::milliseconds runTime) {
  const std::size_t sessions = configured + skipped + failed;
  const long long seconds = runTime.count() / 1000;
  // The rate keeps the milliseconds that the clock drops: 90,500 ms prints as 00:01:30, and 3
  // trackers in it give 119.3 per hour. A zero run time prints 0.0 instead of dividing by it.
  const double hours = static_cast<double>(runTime.count()) / 3'600'000.0;
  char text[160];
  std::snprintf(text, sizeof text,
                "station: %zu %s in %02lld:%02lld:%02lld: %zu configured, %zu skipped, %zu failed; "
                "%.1f trackers per hour",
                sessions, sessions == 1 ? "tracker" : "trackers", seconds / 3600, seconds / 60 % 60,
                seconds % 60, configured, skipped, failed,
                hours > 0 ? static_cast<double>(sessions) / hours : 0.0);
  return text;
}

}  // namespace corvel
