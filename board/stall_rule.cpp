/*
 * Collects how long steps took, by name, and derives from the median how long a step may run
 * before it counts as stalled.
 */
#include "board/stall_rule.h"

#include <algorithm>

namespace corvel {

void StepMedians::Add(const std::string& step, std::chrono::milliseconds took) {
  taken[step].push_back(took);
}

std::optional<std::chrono::milliseconds> StepMedians::Median(const std::string& step) const {
  const auto found = taken.find(step);
  if (found == taken.end() || found->second.empty()) return std::nullopt;
  // Sorting a copy leaves the stored samples untouched and lets the method be const.
  std::vector<std::chrono::milliseconds> sorted = found->second;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t middle = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[middle];
  // For 10, 20, 30 and 40 ms middle is 2, and the result is 25 ms.
  return (sorted[middle - 1] + sorted[middle]) / 2;
}

std::optional<std::chrono::milliseconds> StepMedians::StallAfter(const std::string& step) const {
  const std::optional<std::chrono::milliseconds> median = Median(step);
  if (!median) return std::nullopt;
  // A median of 2 s gives 6 s, raised to the 10 s floor; 5 s gives 15 s.
  return std::max(*median * STALL_FACTOR, STALL_FLOOR);
}

bool Stalled(const StepMedians& medians, const std::string& step,
             std::chrono::milliseconds running) {
  const std::optional<std::chrono::milliseconds> after = medians.StallAfter(step);
  return after && running > *after;
}

}  // namespace corvel
