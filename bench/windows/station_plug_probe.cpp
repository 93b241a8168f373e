// The Linux side of bench/windows/station-plug-latency: one ready pseudo-terminal per port, each
// mapped as COM<first + i> of the Wine prefix, then the plugger started (serialcomm-plug under
// Wine), which adds each port's value to the serial-device map in turn and prints when. The time
// from that moment to the first byte the station writes to the port is taken, per port.
//
//   station_plug_probe DOSDEVICES FIRST COUNT -- PLUGGER...
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Wall-clock time, because it is compared with moments that another process took: 5 s and
// 1,500,000 ns give 5,001,500.
long long UnixMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// One port's pseudo-terminal, read through `master`. A `firstByteAt` of 0 means that nothing has
// come yet, and it is what keeps the line among the polled ones.
struct Line {
  int master = -1;
  int held = -1;  // the far end kept open, so the line stays up between the station's opens
  std::string link;
  long long firstByteAt = 0;
};

bool Open(Line& line, const std::string& link) {
  line.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (line.master < 0 || grantpt(line.master) != 0 || unlockpt(line.master) != 0) return false;
  const std::string slave = ptsname(line.master);
  line.held = open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios tio{};
  // Raw mode stops the terminal layer from echoing or translating bytes. The settings belong to
  // the terminal, not to this descriptor, so a later open through the link starts with them.
  tcgetattr(line.held, &tio);
  cfmakeraw(&tio);
  tcsetattr(line.held, TCSANOW, &tio);
  // symlink fails on a name that exists, so a link left by an earlier run has to go first.
  unlink(link.c_str());
  line.link = link;
  return symlink(slave.c_str(), link.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Six is the least: the program's name, three values, the "--" and the plugger's command.
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: station_plug_probe DOSDEVICES FIRST COUNT -- PLUGGER...\n");
    return 2;
  }
  const std::string dosdevices = argv[1];
  const int first = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  std::vector<Line> lines(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!Open(lines[i], dosdevices + "/com" + std::to_string(first + i))) {
      std::perror("station_plug_probe: a line");
      return 1;
    }
  }

  int out[2];
  if (pipe(out) != 0) return 1;
  const pid_t plugger = fork();
  if (plugger == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // argv ends with a null pointer, so its tail from 5 on is already a complete argument list.
    // exec returns only on failure, and _exit then leaves without flushing stdio buffers copied
    // from the parent.
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  // While the parent held a write end, the pipe would never report its end and the loop below
  // would not finish.
  close(out[1]);

  std::map<int, long long> pluggedAt;  // by port number
  std::string pending;
  bool pluggerDone = false;
  // The plugger's end of output ends the measurement, so a first byte that comes later counts as
  // missed.
  while (!pluggerDone) {
    std::vector<pollfd> fds{{out[0], POLLIN, 0}};
    for (const Line& line : lines) {
      if (line.firstByteAt == 0) fds.push_back({line.master, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    // Taken straight after the wait, before any reading, so lines that woke the same poll share
    // one time.
    const long long now = UnixMicroseconds();
    for (std::size_t f = 1; f < fds.size(); ++f) {
      if ((fds[f].revents & POLLIN) == 0) continue;
      for (Line& line : lines) {
        if (line.master != fds[f].fd) continue;
        line.firstByteAt = now;
        char bytes[256];
        [[maybe_unused]] const auto n = read(line.master, bytes, sizeof(bytes));
      }
    }
    // A hang-up also leads to read, which drains what is left and returns 0 only after that.
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char text[256];
      const ssize_t n = read(out[0], text, sizeof(text));
      if (n <= 0) {
        pluggerDone = true;
      } else {
        pending.append(text, static_cast<std::size_t>(n));
        // A read may stop in the middle of a line: only whole lines are taken, and the rest waits
        // in `pending` for the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
          std::istringstream line(pending.substr(0, end));
          pending.erase(0, end + 1);
          std::string word;
          int port = 0;
          long long at = 0;
          if (line >> word >> port >> at && word == "plugged") pluggedAt[port] = at;
        }
      }
    }
  }
  int status = 0;
  waitpid(plugger, &status, 0);

  std::vector<double> times;
  int missed = 0;
  for (int i = 0; i < count; ++i) {
    const Line& line = lines[i];
    const auto plugged = pluggedAt.find(first + i);
    // A time needs both ends, the reported plug and the byte; one missing end makes the port a
    // miss, and any miss makes the exit status 1.
    if (line.firstByteAt == 0 || plugged == pluggedAt.end()) {
      ++missed;
    } else {
      times.push_back(static_cast<double>(line.firstByteAt - plugged->second) / 1000.0);
    }
    unlink(line.link.c_str());
    close(line.held);
    close(line.master);
  }
  if (times.empty()) {
    std::printf("plug to first byte: no byte came (%d plugs)\n", count);
    return 1;
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  // The median is the lower middle value: of four times, index (4 - 1) / 2 = 1.
  std::printf(
      "plug to first byte of Read Info (%zu plugs, %d without a byte): median %.1f ms, "
      "min %.1f ms, max %.1f ms\n",
      sorted.size(), missed, sorted[(sorted.size() - 1) / 2], sorted.front(), sorted.back());
  std::printf("each (ms):");
  for (double ms : times) std::printf(" %.1f", ms);
  std::printf("\n");
  return missed == 0 ? 0 : 1;
}
