// What is done to a port right after it opens, the same for every front end: queue size, both
// directions purged, time-outs, the line settings (9600 baud, 8N1, no flow control), then DTR.
// And what a write's failure means, the same for every front end too.
#pragma once

#include <cstdint>
#include <span>

#include "serial/serial_port.h"

namespace corvel {

// Applies the line settings; false when the driver refuses them.
bool ConfigurePort(SerialPort& port);

// Drops DTR, discards both directions and closes the port; harmless when it is closed.
void ReleaseLine(SerialPort& port);

// The whole sequence. False when the driver refuses the line settings; the port then stays open,
// DTR untouched.
bool PrepareLine(SerialPort& port);

// A write that fails on a port still open is passing trouble: the caller carries on as if the
// frame had gone out, and the next retransmission tries again. A port that is closed, before
// the write or by it, has lost its device (the backend closes a port whose device went away):
// every later write would fail the same way, so the exchange ends as a lost line.
enum class WriteOutcome : std::uint8_t { Written, Failed, LineGone };

WriteOutcome WriteToLine(SerialPort& port, std::span<const std::uint8_t> bytes);

}  // namespace corvel
