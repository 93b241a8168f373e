// A memory port with the emulator's tracker on the other end, on the headless window's virtual
// clock: every frame the tool writes is answered as tracker-sim answers it. Each chunk of a reply
// arrives when its delay has passed (delays add up, chunk after chunk), and a hang-up drops the
// line its own delay after the last chunk.
#pragma once

#include "tests/support/headless_window.h"
#include "tests/support/memory_port.h"
#include "tools/tracker-sim/tracker_device.h"

namespace corvel::testing {

// The device and the window must outlive the port's use.
void ConnectTracker(MemoryPort& port, sim::TrackerDevice& device, HeadlessWindow& window);

}  // namespace corvel::testing
