// umockdev 0.17's preload library redirects access() to the testbed but not faccessat(), which
// the serial port asks when an open fails (may this user read and write the device?): without
// this, a mocked /dev/ttyUSB0 looks absent to that question. Loaded after umockdev's library by
// tests/udev/mocked-udev, it answers for /dev and /sys through umockdev's access(). The ids are
// the real ones there, which the programs under test share with the effective ones.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

bool Mocked(const char* path) {
  return std::strncmp(path, "/dev/", 5) == 0 || std::strncmp(path, "/sys/", 5) == 0;
}

}  // namespace

extern "C" int faccessat(int dirfd, const char* path, int mode, int flags) {
  if (path[0] == '/' && Mocked(path) && (flags & ~AT_EACCESS) == 0) {
    return access(path, mode);
  }
  using Faccessat = int (*)(int, const char*, int, int);
  static const auto next = reinterpret_cast<Faccessat>(dlsym(RTLD_NEXT, "faccessat"));
  return next(dirfd, path, mode, flags);
}
