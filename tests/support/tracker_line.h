// A memory port with the emulator's tracker on the other end: every frame the tool writes is
// answered at once, exactly as tracker-sim answers it.
#pragma once

#include "tests/support/memory_port.h"
#include "tools/tracker-sim/tracker_device.h"

namespace corvel::testing {

// The device must outlive the port's use.
inline void ConnectTracker(MemoryPort& port, sim::TrackerDevice& device) {
  port.onWrite = [&port, &device](const Bytes& written) {
    for (const auto& chunk : device.Feed(written).chunks) port.QueueInput(chunk.bytes);
  };
}

}  // namespace corvel::testing
