/*
 * Brings an open port into its working state, writes to it and releases it again, through the
 * SerialPort interface alone.
 */
#include "serial/line_setup.h"

namespace corvel {

bool ConfigurePort(SerialPort& port) {
  return port.IsOpen() && port.Configure(LineSettings{});
}

void ReleaseLine(SerialPort& port) {
  if (!port.IsOpen()) return;
  port.SetDtr(false);
  port.Purge();
  port.Close();
}

bool PrepareLine(SerialPort& port) {
  port.SetInputQueueSize(PORT_QUEUE_SIZE);
  port.Purge();
  port.SetTimeouts(PortTimeouts{});
  if (!ConfigurePort(port)) return false;
  port.SetDtr(true);
  return true;
}

WriteOutcome WriteToLine(SerialPort& port, std::span<const std::uint8_t> bytes) {
  if (port.IsOpen() && port.Write(bytes)) return WriteOutcome::Written;
  // Asked again after the write, because the write itself may have closed the port.
  return port.IsOpen() ? WriteOutcome::Failed : WriteOutcome::LineGone;
}

}  // namespace corvel
