#include "serial/port_list.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace corvel {
namespace {

// Names the Linux USB serial drivers give: usbserial adapters (FTDI, CP210x, CH340, PL2303) and
// CDC-ACM devices (a tracker with its own USB port).
constexpr std::array<std::string_view, 2> USB_DEVICE_PREFIXES = {"ttyUSB", "ttyACM"};

std::string_view DeviceName(std::string_view location) {
  const std::size_t slash = location.find_last_of('/');
  return slash == std::string_view::npos ? location : location.substr(slash + 1);
}

}  // namespace

bool SystemPort::IsUsbAdapter() const {
  if (vendorId) return true;
  const std::string_view device = DeviceName(location);
  return std::ranges::any_of(USB_DEVICE_PREFIXES, [device](std::string_view prefix) {
    return device.starts_with(prefix);
  });
}

std::optional<SystemPort> SoleUsbAdapter(std::span<const SystemPort> ports) {
  const auto isAdapter = [](const SystemPort& port) { return port.IsUsbAdapter(); };
  if (std::ranges::count_if(ports, isAdapter) != 1) return std::nullopt;
  return *std::ranges::find_if(ports, isAdapter);
}

}  // namespace corvel
