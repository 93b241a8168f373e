// The station's words for people.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace corvel {

// "station: 12 trackers in 00:10:02: 11 configured, 0 skipped, 1 failed; 71.8 trackers per hour"
std::string StationSummaryLine(std::size_t configured, std::size_t skipped, std::size_t failed,
                               std::chrono::milliseconds runTime);

}  // namespace corvel
