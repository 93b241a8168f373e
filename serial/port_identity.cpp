/*
 * Resolves an operator's port name to the platform's name, and that name to numbers that can be
 * compared, so two names for one device compare equal.
 */
#include "serial/port_identity.h"

#include <cctype>
#include <charconv>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

namespace corvel {

std::optional<unsigned> ComPortNumber(std::string_view name) {
  constexpr std::string_view PREFIX = "COM";
  if (name.size() <= PREFIX.size()) return std::nullopt;
  for (std::size_t i = 0; i < PREFIX.size(); ++i) {
    // The cast is needed because toupper is undefined for negative char values.
    if (std::toupper(static_cast<unsigned char>(name[i])) != PREFIX[i]) return std::nullopt;
  }
  const std::string_view digits = name.substr(PREFIX.size());
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Requiring the parse to reach the end refuses "COM3x", and the error code catches "COMx" and
  // numbers too large for unsigned. "COM0" parses but is refused, as numbering starts at 1.
  if (error != std::errc{} || end != digits.data() + digits.size() || number == 0) {
    return std::nullopt;
  }
  return number;
}

std::string PlatformPortName(std::string_view name) {
  const auto number = ComPortNumber(name);
  if (!number) return std::string(name);
#ifdef _WIN32
  return "\\\\.\\COM" + std::to_string(*number);
#else
  // COM1 becomes /dev/ttyS0. The number is at least 1 here, so the subtraction cannot wrap.
  return "/dev/ttyS" + std::to_string(*number - 1);
#endif
}

std::string DevicePath(const std::string& device) {
  if (device.starts_with('/') || device.starts_with("./") || device.starts_with("../")) {
    return device;
  }
  return "/dev/" + device;
}

std::optional<PortIdentity> IdentifyPort(const std::string& platformName) {
#if defined(__unix__) || defined(__APPLE__)
  const std::string path = DevicePath(platformName);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  // Two separate nodes for the same character device share st_rdev, so they match even though
  // their inodes differ.
  if (S_ISCHR(status.st_mode)) return PortIdentity{static_cast<std::uint64_t>(status.st_rdev), 0};
  return PortIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
#else
  (void)platformName;
  return std::nullopt;
#endif
}

}  // namespace corvel
