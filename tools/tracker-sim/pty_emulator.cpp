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

void PtyEmulator::Print(const std::string& line) const {
  if (!options_.quiet) std::printf("%s\n", line.c_str());
}

void PtyEmulator::PointLink() {
  if (options_.link.empty()) return;
  // Only a link of ours is ever replaced or removed: a file the user named by mistake stays.
  const std::string temp = options_.link + ".tmp" + std::to_string(getpid());
  if (!IsAbsentOrSymlink(options_.link) || !IsAbsentOrSymlink(temp)) {
    std::fprintf(stderr, "tracker-sim: %s exists and is not a symbolic link; not replacing it\n",
                 options_.link.c_str());
    return;
  }
  // A new link beside the old one, renamed over it: readers never see the path missing.
  unlink(temp.c_str());
  if (symlink(line_.SlavePath().c_str(), temp.c_str()) != 0 ||
      rename(temp.c_str(), options_.link.c_str()) != 0) {
    std::fprintf(stderr, "tracker-sim: cannot link %s\n", options_.link.c_str());
    unlink(temp.c_str());
    return;
  }
  linkedTo_ = line_.SlavePath();
}

void PtyEmulator::RemoveLink() {
  if (options_.link.empty() || linkedTo_.empty()) return;
  if (LinkTarget(options_.link) == linkedTo_) unlink(options_.link.c_str());
  linkedTo_.clear();
}

bool PtyEmulator::OpenLine() {
  std::string error;
  if (!line_.Open(error)) {
    std::fprintf(stderr, "tracker-sim: %s\n", error.c_str());
    return false;
  }
  PointLink();
  std::printf("PORT %s\n", line_.SlavePath().c_str());
  std::fflush(stdout);
  return true;
}

void PtyEmulator::DropLine() {
  line_.Close();
  outgoing_.clear();
  // The pts number is free again and may soon name someone else's terminal.
  RemoveLink();
  Print("HANGUP");
  if (options_.backAfter) reopenAt_ = Clock::now() + *options_.backAfter;
}

void PtyEmulator::Schedule(Response response) {
  const auto now = Clock::now();
  auto due = std::max(now, outgoing_.empty() ? now : outgoing_.back().due);
  for (auto& chunk : response.chunks) {
    due += chunk.delay;
    outgoing_.push_back({due, std::move(chunk.bytes)});
  }
  if (response.hangUp) outgoing_.push_back({due + response.hangUpDelay, {}, true});
}

void PtyEmulator::ReadCommands() {
  std::uint8_t buffer[256];
  const auto n = read(line_.MasterFd(), buffer, sizeof buffer);
  if (n <= 0) return;
  Response response = device_.Feed(std::span(buffer, static_cast<std::size_t>(n)));
  const auto& records = device_.Records();
  for (; printed_ < records.size(); ++printed_) {
    Print(FormatRecord(records[printed_], options_.showSecrets));
  }
  if (response.settingsChanged) {
    Print("settings: " + FormatSettings(device_.Settings(), options_.showSecrets));
  }
  Schedule(std::move(response));
}

void PtyEmulator::SendDue(Clock::time_point now) {
  while (!outgoing_.empty() && outgoing_.front().due <= now) {
    Outgoing& next = outgoing_.front();
    if (next.hangUp) {
      DropLine();
      return;
    }
    std::size_t count = next.bytes.size();
    if (options_.pace) {
      // One byte per bit-time slot; the rest waits for its turn.
      const auto start = std::max(lineFreeAt_, next.due);
      count = std::min<std::size_t>(count, static_cast<std::size_t>((now - start) / BYTE_TIME) + 1);
    }
    const auto written = write(line_.MasterFd(), next.bytes.data(), count);
    if (written < 0 && errno != EAGAIN) {
      std::fprintf(stderr, "tracker-sim: write failed\n");
    }
    // A full line (nobody reading) loses the bytes, as a wire would.
    next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    if (options_.pace) {
      lineFreeAt_ = std::max(lineFreeAt_, next.due) + BYTE_TIME * count;
      if (!next.bytes.empty()) {
        next.due = lineFreeAt_;
        return;
      }
    }
    outgoing_.pop_front();
  }
}

int PtyEmulator::PollTimeoutMs(Clock::time_point now) const {
  std::optional<Clock::time_point> wake;
  if (!outgoing_.empty()) wake = outgoing_.front().due;
  if (reopenAt_ && (!wake || *reopenAt_ < *wake)) wake = reopenAt_;
  if (line_.IsOpen() && lineQuietUntil_ > now && (!wake || lineQuietUntil_ < *wake)) {
    wake = lineQuietUntil_;
  }
  if (!wake) return -1;  // nothing to do until a byte or a signal arrives
  if (*wake <= now) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
  return static_cast<int>(std::min<long long>(ms, 60'000));
}

int PtyEmulator::Run(int stopFd) {
  if (!options_.imei.empty()) device_.SetImei(options_.imei);
  device_.Faults().SetEvery(options_.everyFault);
  if (options_.nextFaultCount > 0) {
    device_.Faults().QueueNext(options_.nextFault, options_.nextFaultCount);
  }
  if (options_.randomSeed) {
    device_.Faults().SetRandom(*options_.randomSeed, options_.faultRatePercent);
  }
  if (options_.delay) device_.SetFaultDelay(*options_.delay);
  device_.SetHangUpAfter(options_.hangUpAfter);

  if (!OpenLine()) return 1;
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {line_.MasterFd(), POLLIN, 0}};
    const bool watchLine = line_.IsOpen() && Clock::now() >= lineQuietUntil_;
    const nfds_t count = watchLine ? 2 : 1;
    const int ready = poll(fds, count, PollTimeoutMs(Clock::now()));
    if (ready < 0 && errno != EINTR) {
      std::perror("tracker-sim: poll");
      break;
    }
    if (fds[0].revents & POLLIN) break;
    if (watchLine && (fds[1].revents & POLLIN)) ReadCommands();
    if (watchLine && !(fds[1].revents & POLLIN) && (fds[1].revents & (POLLHUP | POLLERR))) {
      // Not expected while we hold the other side, but a hung-up master must not spin us.
      lineQuietUntil_ = Clock::now() + HANGUP_BACKOFF;
    }

    const auto now = Clock::now();
    if (line_.IsOpen()) SendDue(now);
    if (reopenAt_ && *reopenAt_ <= now) {
      reopenAt_.reset();
      if (!OpenLine()) return 1;
      device_.ResumeAfterHangUp();
    }
  }
  line_.Close();
  RemoveLink();
  return 0;
}

}  // namespace corvel::sim
