/*
 * Opens a pseudo-terminal pair and keeps both ends: the master carries the traffic, the slave is
 * held open and used to set raw mode. Open closes any earlier line first and closes again when a
 * step fails, so the object holds either a complete line or none.
 */
#include "tools/tracker-sim/pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvel::sim {
namespace {

bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

bool PtyLine::Open(std::string& error) {
  Close();
  auto failWith = [&](const char* step) {
    // The message is built before Close, whose own calls may change errno.
    error = std::string(step) + ": " + std::strerror(errno);
    Close();
    return false;
  };
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return failWith("posix_openpt");
  if (grantpt(master) != 0) return failWith("grantpt");
  if (unlockpt(master) != 0) return failWith("unlockpt");
  const char* name = ptsname(master);
  if (name == nullptr) return failWith("ptsname");
  slavePath = name;
  heldSlave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (heldSlave < 0) return failWith("open slave");
  // Raw before anything is written, so nothing is echoed or translated.
  if (!MakeRaw(heldSlave)) return failWith("tcsetattr");
  // Non-blocking, so a write to a line nobody reads returns EAGAIN instead of stalling the
  // emulator's loop.
  const int flags = fcntl(master, F_GETFL);
  if (flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) return failWith("fcntl");
  if (fcntl(master, F_SETFD, FD_CLOEXEC) != 0) return failWith("fcntl");
  return true;
}

void PtyLine::Close() {
  if (heldSlave >= 0) close(heldSlave);
  if (master >= 0) close(master);
  heldSlave = -1;
  master = -1;
  slavePath.clear();
}

}  // namespace corvel::sim
