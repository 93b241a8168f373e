// When the pieces of the tracker's responses reach the line, on a clock the caller keeps.
//
// The tracker sends one reply after the other: a response to a command that comes in while an
// earlier reply is still on its way starts when that one has gone out. Within a response the
// chunks' delays add up, one after the other, and a hang-up comes its own delay after the last
// chunk. Ports in memory (SimSerialPort, the tests' tracker line) share these rules.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "tools/tracker-sim/tracker_device.h"

namespace corvel::sim {

struct Arrival {
  std::chrono::milliseconds due{0};
  std::vector<std::uint8_t> bytes;  // empty for the hang-up
  bool hangUp = false;              // the line drops at `due`
};

class ReplyTimeline {
 public:
  // The arrivals of a response the device gave at `now`, in time order.
  std::vector<Arrival> Place(Response response, std::chrono::milliseconds now);

 private:
  std::chrono::milliseconds lineBusyUntil{0};
};

}  // namespace corvel::sim
