// When the board calls a step stalled: it has run more than three times that step's median over
// the line's last records (STALL_RECORDS of them), and at least STALL_FLOOR. A step no record
// has timed yet is never called stalled: there is nothing to compare it with.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvel {

inline constexpr std::size_t STALL_RECORDS = 500;
inline constexpr std::chrono::milliseconds STALL_FLOOR{10'000};
inline constexpr int STALL_FACTOR = 3;

class StepMedians {
 public:
  // One step of one record: its name and how long it took. Fed with the steps of the last
  // STALL_RECORDS records.
  void Add(const std::string& step, std::chrono::milliseconds took);
  // The median of what `step` took (the mean of the middle two for an even count).
  std::optional<std::chrono::milliseconds> Median(const std::string& step) const;
  // How long `step` may run before it is called stalled; none when no record timed it.
  std::optional<std::chrono::milliseconds> StallAfter(const std::string& step) const;

 private:
  std::map<std::string, std::vector<std::chrono::milliseconds>> taken;
};

bool Stalled(const StepMedians& medians, const std::string& step,
             std::chrono::milliseconds running);

}  // namespace corvel
