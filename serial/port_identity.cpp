#include "serial/port_identity.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

namespace corvel {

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
  if (S_ISCHR(status.st_mode)) return PortIdentity{static_cast<std::uint64_t>(status.st_rdev), 0};
  return PortIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
#else
  (void)platformName;
  return std::nullopt;
#endif
}

}  // namespace corvel
