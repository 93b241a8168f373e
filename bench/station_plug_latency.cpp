// Plug to the first byte of Read Info, through a running station (`corvel-provision --watch
// --watch-dir DIR`): a pseudo-terminal is made ready, then linked into DIR, and the time until
// the station's first byte reaches it is taken. Then the link is removed (the unplug).
//
//   station_plug_latency DIR [COUNT]       (the station must already watch DIR)
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One plug: the time to the first byte in milliseconds, or a negative number when none came.
double PlugOnce(const std::string& dir, int index) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const std::string slave = ptsname(master);
  const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);  // keeps the line up between opens
  termios tio{};
  tcgetattr(held, &tio);
  cfmakeraw(&tio);
  tcsetattr(held, TCSANOW, &tio);
  const std::string link = dir + "/bench-" + std::to_string(index);
  const auto plugged = Clock::now();
  if (symlink(slave.c_str(), link.c_str()) != 0) return -1;
  pollfd fd{master, POLLIN, 0};
  const int ready = poll(&fd, 1, 5000);
  const auto arrived = Clock::now();
  unlink(link.c_str());
  // Let the station see the unplug before the terminal goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  close(held);
  close(master);
  if (ready != 1) return -1;
  return std::chrono::duration<double, std::milli>(arrived - plugged).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: station_plug_latency DIR [COUNT]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 50;
  std::vector<double> times;
  int missed = 0;
  for (int i = 0; i < count; ++i) {
    const double ms = PlugOnce(dir, i);
    if (ms < 0) {
      ++missed;
    } else {
      times.push_back(ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (times.empty()) {
    std::printf("plug to first byte: no byte came (%d plugs)\n", count);
    return 1;
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))]; };
  std::printf(
      "plug to first byte of Read Info (%zu plugs, %d without a byte): median %.2f ms, "
      "p95 %.2f ms, max %.2f ms\n",
      times.size(), missed, at(0.5), at(0.95), times.back());
  return missed == 0 ? 0 : 1;
}
