// A pseudo-terminal for serial tests: the port under test opens Path(); the test plays the device
// on the master side, which is raw so that nothing is echoed or translated.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvel::test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    path = ::ptsname(master);
  }
  ~PseudoTerminal() { HangUp(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ok() const { return master >= 0 && !path.empty(); }
  const std::string& Path() const { return path; }

  // The device goes away: the port's side sees a hang-up.
  void HangUp() {
    if (master >= 0) ::close(master);
    master = -1;
  }

  bool Send(std::span<const std::uint8_t> bytes) {
    return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Collects up to `count` bytes, waiting at most `limit` for them.
  std::vector<std::uint8_t> Receive(std::size_t count, std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (received.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{master, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      std::uint8_t chunk[256];
      const ssize_t n = ::read(master, chunk, std::min(sizeof chunk, count - received.size()));
      if (n <= 0) break;
      received.insert(received.end(), chunk, chunk + n);
    }
    return received;
  }

 private:
  int master = -1;
  std::string path;
};

}  // namespace corvel::test
