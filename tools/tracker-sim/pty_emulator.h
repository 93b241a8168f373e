// The emulator's loop: a pseudo-terminal, a TrackerDevice and the replies it owes, sent when
// they fall due (optionally paced at 9600 baud). poll() sleeps while nothing is due, so an idle
// emulator costs no CPU.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tools/tracker-sim/pty_line.h"
#include "tools/tracker-sim/sim_options.h"
#include "tools/tracker-sim/tracker_device.h"

namespace corvel::sim {

using Clock = std::chrono::steady_clock;

class PtyEmulator {
 public:
  explicit PtyEmulator(const SimOptions& options) : options(options) {}

  // Serves until stopFd becomes readable (the signal pipe); unplugs when unplugFd does.
  // Returns the exit status.
  int Run(int stopFd, int unplugFd);

 private:
  bool OpenLine();
  void DropLine();
  // The adapter pulled out: the link removed, then the line closed, for good.
  void Unplug();
  struct Outgoing {
    Clock::time_point due;
    std::vector<std::uint8_t> bytes;
    bool hangUp = false;
  };

  void Print(const std::string& text) const;
  void ReadCommands();
  // The response goes out in turn, not before `earliest`.
  void Schedule(Response response, Clock::time_point earliest);
  void SendDue(Clock::time_point now);
  // How long to wait for the line; none: until a byte or a signal arrives.
  std::optional<timespec> PollTimeout(Clock::time_point now) const;
  void PointLink();
  void RemoveLink();

  const SimOptions& options;
  TrackerDevice device;
  PtyLine line;
  std::size_t printed = 0;  // records already printed
  std::deque<Outgoing> outgoing;
  Clock::time_point lineFreeAt{};  // paced output: when the line can take the next byte
  std::optional<Clock::time_point> reopenAt;
  std::optional<Clock::time_point> unplugAt;
  Clock::time_point lineQuietUntil{};
  std::string linkedTo;  // the terminal our link points at; empty when we made none
};

}  // namespace corvel::sim
