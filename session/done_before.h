// What the history knew of a tracker before its settings were sent: when and where it was last
// given the same settings, and who was given its device ID already.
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

// The tracker a device ID was given to before: an `ok` record of another IMEI.
struct DeviceIdOwner {
  std::string imei;
  std::chrono::system_clock::time_point started;
  std::string station;
};

}  // namespace corvel
