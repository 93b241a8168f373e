// What is done to a port right after it opens, the same for every front end: queue size, both
// directions purged, time-outs, the line settings (9600 baud, 8N1, no flow control), then DTR.
#pragma once

#include "serial/serial_port.h"

namespace corvel {

// Applies the line settings; false when the driver refuses them.
bool ConfigurePort(SerialPort& port);

// Drops DTR, discards both directions and closes the port; harmless when it is closed.
void ReleaseLine(SerialPort& port);

// The whole sequence. False when the driver refuses the line settings; the port then stays open,
// DTR untouched.
bool PrepareLine(SerialPort& port);

}  // namespace corvel
