// When and where a tracker was last given the same settings.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace corvel {

struct DoneBefore {
  std::chrono::system_clock::time_point started;
  std::string station;
  std::optional<std::string> slot;
};

}  // namespace corvel
