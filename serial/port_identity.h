// Which device a port name stands for, so that one device given under two names (a symbolic
// link beside its target, /dev/serial/by-id beside /dev/ttyUSB0) is seen to be one.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace corvel {

struct PortIdentity {
  std::uint64_t device = 0;  // the device number of a character device, else the file system's
  std::uint64_t file = 0;    // 0 for a character device, else the file's own number
  auto operator<=>(const PortIdentity&) const = default;
};

// Where a device name that is not a path lives on a Unix system, as the serial library reads it:
// "ttyUSB0" is /dev/ttyUSB0.
std::string DevicePath(const std::string& device);

// The device behind the platform's name for a port, links followed; none when the name names
// nothing (that port then fails on its own when it is opened) or the platform has no such
// numbers.
std::optional<PortIdentity> IdentifyPort(const std::string& platformName);

}  // namespace corvel
