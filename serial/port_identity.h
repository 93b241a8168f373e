// Which device a port name stands for, so that one device given under two names (a symbolic
// link beside its target, /dev/serial/by-id beside /dev/ttyUSB0) is seen to be one.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// n for "COMn" (any case, n >= 1, nothing after the digits); none for any other name.
std::optional<unsigned> ComPortNumber(std::string_view name);

// The device the operator's port name stands for: "COMn" is the n-th serial port of the platform
// (Linux /dev/ttyS<n-1>, Windows \\.\COMn so that COM10 and up open too); any other name is the
// device's own name and is returned unchanged.
std::string PlatformPortName(std::string_view name);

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
