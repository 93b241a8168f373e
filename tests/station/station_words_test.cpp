// The station's words: the report's start time and the summary.
#include <gtest/gtest.h>

#include "session/progress_text.h"
#include "station/station_text.h"

namespace corvel {
namespace {

TEST(StationWords, StartedIsUtcWithMilliseconds) {
  using namespace std::chrono;
  // The last case lies 1 ms before the epoch, so the second has to be rounded down: cut toward
  // zero it would be second 0 with -1 ms left over.
  const std::vector<std::pair<system_clock::time_point, std::string>> cases = {
      {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
      {system_clock::time_point{milliseconds(1'797'341'107'123)}, "2026-12-15T13:25:07.123Z"},
      {system_clock::time_point{milliseconds(1'797'341'107'999) + microseconds(999)},
       "2026-12-15T13:25:07.999Z"},  // cut, not rounded up into the next second
      {system_clock::time_point{milliseconds(-1)}, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& [at, text] : cases) EXPECT_EQ(UtcTimeText(at), text);
}

TEST(StationWords, SummaryCountsEveryOutcomeAndTheRate) {
  using std::chrono::milliseconds;
  // Failed trackers count in the total and in the rate: 11 + 0 + 1 = 12 in 602 s, and 12 * 3600 /
  // 602 = 71.76, shown as 71.8.
  EXPECT_EQ(StationSummaryLine(11, 0, 1, milliseconds(602'000)),
            "station: 12 trackers in 00:10:02: 11 configured, 0 skipped, 1 failed; "
            "71.8 trackers per hour");
  // No time passed must read as a rate of 0.0, not as a division by zero.
  EXPECT_EQ(StationSummaryLine(0, 0, 0, milliseconds(0)),
            "station: 0 trackers in 00:00:00: 0 configured, 0 skipped, 0 failed; "
            "0.0 trackers per hour");
  // Hours run on past 24 instead of turning into days, and 1 / 25 = 0.04 per hour shows as 0.0.
  EXPECT_EQ(StationSummaryLine(1, 0, 0, milliseconds(3'600'000 * 25)),
            "station: 1 tracker in 25:00:00: 1 configured, 0 skipped, 0 failed; "
            "0.0 trackers per hour");
}

}  // namespace
}  // namespace corvel
