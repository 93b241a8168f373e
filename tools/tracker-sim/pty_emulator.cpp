#include "tools/tracker-sim/pty_emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "tools/tracker-sim/frame_dump.h"

namespace corvel::sim {
namespace {

// 9600 baud, 8N1: ten bit times per byte.
constexpr auto BYTE_TIME = std::chrono::microseconds(1'000'000 * 10 / 9600);
constexpr auto HANGUP_BACKOFF = std::chrono::milliseconds(100);

bool IsAbsentOrSymlink(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  return S_ISLNK(status.st_mode);
}

// Where a symbolic link points; empty when the path is not one.
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n <= 0 ? std::string{} : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

void PtyEmulator::Print(const std::string& text) const {
  if (!options.quiet) std::printf("%s\n", text.c_str());
}

void PtyEmulator::PointLink() {
  if (options.link.empty()) return;
  // Only a link of ours is ever replaced or removed: a file the user named by mistake stays.
  // The temporary name starts with a dot, which a station watching the folder leaves alone.
  const auto slash = options.link.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : options.link.substr(0, slash + 1);
  const std::string base =
      slash == std::string::npos ? options.link : options.link.substr(slash + 1);
  const std::string temp = folder + "." + base + ".tmp" + std::to_string(getpid());
  if (!IsAbsentOrSymlink(options.link) || !IsAbsentOrSymlink(temp)) {
    std::fprintf(stderr, "tracker-sim: %s exists and is not a symbolic link; not replacing it\n",
                 options.link.c_str());
    return;
  }
  // A new link beside the old one, renamed over it: readers never see the path missing.
  unlink(temp.c_str());
  if (symlink(line.SlavePath().c_str(), temp.c_str()) != 0 ||
      rename(temp.c_str(), options.link.c_str()) != 0) {
    std::fprintf(stderr, "tracker-sim: cannot link %s\n", options.link.c_str());
    unlink(temp.c_str());
    return;
  }
  linkedTo = line.SlavePath();
}

void PtyEmulator::RemoveLink() {
  if (options.link.empty() || linkedTo.empty()) return;
  if (LinkTarget(options.link) == linkedTo) unlink(options.link.c_str());
  linkedTo.clear();
}

bool PtyEmulator::OpenLine() {
  std::string error;
  if (!line.Open(error)) {
    std::fprintf(stderr, "tracker-sim: %s\n", error.c_str());
    return false;
  }
  PointLink();
  std::printf("PORT %s\n", line.SlavePath().c_str());
  std::fflush(stdout);
  return true;
}

void PtyEmulator::DropLine() {
  line.Close();
  outgoing.clear();
  // The pts number is free again and may soon name someone else's terminal.
  RemoveLink();
  Print("HANGUP");
  if (options.backAfter) reopenAt = Clock::now() + *options.backAfter;
}

void PtyEmulator::Unplug() {
  // As an adapter pulled out: its name goes first, then the line.
  RemoveLink();
  line.Close();
  outgoing.clear();
  unplugAt.reset();
  reopenAt.reset();
  Print("UNPLUGGED");
}

void PtyEmulator::Schedule(Response response, Clock::time_point earliest) {
  auto due = std::max(earliest, outgoing.empty() ? earliest : outgoing.back().due);
  for (auto& chunk : response.chunks) {
    due += chunk.delay;
    outgoing.push_back({due, std::move(chunk.bytes)});
  }
  if (response.hangUp) outgoing.push_back({due + response.hangUpDelay, {}, true});
}

void PtyEmulator::ReadCommands() {
  std::uint8_t buffer[256];
  const auto n = read(line.MasterFd(), buffer, sizeof buffer);
  if (n <= 0) return;
  Response response = device.Feed(std::span(buffer, static_cast<std::size_t>(n)));
  const auto& records = device.Records();
  for (; printed < records.size(); ++printed) {
    Print(FormatRecord(records[printed], options.showSecrets));
  }
  if (response.settingsChanged) {
    Print("settings: " + FormatSettings(device.Settings(), options.showSecrets));
  }
  // A paced line is as slow both ways: the tool wrote its command at once, but on a 9600-baud
  // wire its last byte arrives only after every byte's bit time.
  const auto now = Clock::now();
  Schedule(std::move(response), options.pace ? now + BYTE_TIME * n : now);
}

void PtyEmulator::SendDue(Clock::time_point now) {
  while (!outgoing.empty() && outgoing.front().due <= now) {
    Outgoing& next = outgoing.front();
    if (next.hangUp) {
      DropLine();
      return;
    }
    std::size_t count = next.bytes.size();
    if (options.pace) {
      // One byte per bit-time slot; the rest waits for its turn.
      const auto start = std::max(lineFreeAt, next.due);
      count = std::min<std::size_t>(count, static_cast<std::size_t>((now - start) / BYTE_TIME) + 1);
    }
    const auto written = write(line.MasterFd(), next.bytes.data(), count);
    if (written < 0 && errno != EAGAIN) {
      std::fprintf(stderr, "tracker-sim: write failed\n");
    }
    // A full line (nobody reading) loses the bytes, as a wire would.
    next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    if (options.pace) {
      lineFreeAt = std::max(lineFreeAt, next.due) + BYTE_TIME * count;
      if (!next.bytes.empty()) {
        next.due = lineFreeAt;
        return;
      }
    }
    outgoing.pop_front();
  }
}

std::optional<timespec> PtyEmulator::PollTimeout(Clock::time_point now) const {
  std::optional<Clock::time_point> wake;
  if (!outgoing.empty()) wake = outgoing.front().due;
  if (reopenAt && (!wake || *reopenAt < *wake)) wake = reopenAt;
  if (unplugAt && (!wake || *unplugAt < *wake)) wake = unplugAt;
  if (line.IsOpen() && lineQuietUntil > now && (!wake || lineQuietUntil < *wake)) {
    wake = lineQuietUntil;
  }
  if (!wake) return std::nullopt;  // nothing to do until a byte or a signal arrives
  // To the microsecond: a paced byte takes about a millisecond, and waking a whole millisecond
  // late on every one would slow the line by a tenth.
  const auto wait =
      std::clamp<Clock::duration>(*wake - now, Clock::duration::zero(), std::chrono::seconds(60));
  const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
}

int PtyEmulator::Run(int stopFd, int unplugFd) {
  if (!options.imei.empty()) device.SetImei(options.imei);
  device.Faults().SetEvery(options.everyFault);
  if (options.nextFaultCount > 0) {
    device.Faults().QueueNext(options.nextFault, options.nextFaultCount);
  }
  if (options.randomSeed) {
    device.Faults().SetRandom(*options.randomSeed, options.faultRatePercent);
  }
  if (options.delay) device.SetFaultDelay(*options.delay);
  device.SetHangUpAfter(options.hangUpAfter);

  if (!OpenLine()) return 1;
  if (options.unplugAfter) unplugAt = Clock::now() + *options.unplugAfter;
  for (;;) {
    pollfd fds[3] = {{stopFd, POLLIN, 0}, {unplugFd, POLLIN, 0}, {line.MasterFd(), POLLIN, 0}};
    const bool watchLine = line.IsOpen() && Clock::now() >= lineQuietUntil;
    const nfds_t count = watchLine ? 3 : 2;
    const auto timeout = PollTimeout(Clock::now());
    const int ready = ppoll(fds, count, timeout ? &*timeout : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) {
      std::perror("tracker-sim: poll");
      break;
    }
    if (fds[0].revents & POLLIN) break;
    if (fds[1].revents & POLLIN) {
      char drained[16];
      [[maybe_unused]] const auto n = read(unplugFd, drained, sizeof drained);
      if (line.IsOpen()) Unplug();
    }
    if (watchLine && (fds[2].revents & POLLIN)) ReadCommands();
    if (watchLine && !(fds[2].revents & POLLIN) && (fds[2].revents & (POLLHUP | POLLERR))) {
      // Not expected while we hold the other side, but a hung-up master must not spin us.
      lineQuietUntil = Clock::now() + HANGUP_BACKOFF;
    }

    const auto now = Clock::now();
    if (unplugAt && *unplugAt <= now) Unplug();
    if (line.IsOpen()) SendDue(now);
    if (reopenAt && *reopenAt <= now) {
      reopenAt.reset();
      if (!OpenLine()) return 1;
      device.ResumeAfterHangUp();
    }
  }
  line.Close();
  RemoveLink();
  return 0;
}

}  // namespace corvel::sim
