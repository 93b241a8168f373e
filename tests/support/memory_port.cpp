/*
 * Stands in for a serial port by logging calls as text and serving reads from an in-memory queue.
 * Writes are stored and then handed to a callback, which can queue the answer before the write
 * returns.
 */
#include "tests/support/memory_port.h"

#include <algorithm>

namespace corvel::testing {

OpenResult MemoryPort::Open(std::string_view name) {
  calls.push_back("open " + std::string(name));
  // A refused open is logged but changes neither the open state, the count nor the name.
  if (openFailure) return *openFailure;
  open = true;
  ++openCount;
  openedName = std::string(name);
  // The queue is emptied before the callback runs, so input the callback queues survives for the
  // next read.
  if (lineDropped) {
    lineDropped = false;
    input.clear();
    if (onLineBack) onLineBack();
  }
  return {};
}

void MemoryPort::SetInputQueueSize(std::size_t bytes) {
  calls.push_back("input queue " + std::to_string(bytes));
}

void MemoryPort::SetTimeouts(const PortTimeouts& timeouts) {
  calls.push_back("write timeout " + std::to_string(timeouts.writePerByte.count()) +
                  " ms per byte");
}

bool MemoryPort::Configure(const LineSettings& applied) {
  calls.push_back("configure");
  settings = applied;
  return !failConfigure;
}

void MemoryPort::SetDtr(bool on) {
  calls.push_back(on ? "dtr on" : "dtr off");
}

void MemoryPort::Purge() {
  calls.push_back("purge");
  input.clear();
}

bool MemoryPort::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen() || failWrites) return false;
  writes.emplace_back(bytes.begin(), bytes.end());
  if (onWrite) onWrite(writes.back());
  return true;
}

std::size_t MemoryPort::Read(std::span<std::uint8_t> out) {
  if (!IsOpen()) return 0;
  // With 10 bytes queued and room for 4, 4 are handed over and 6 stay.
  const std::size_t n = std::min(out.size(), input.size());
  std::copy_n(input.begin(), n, out.begin());
  input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void MemoryPort::Close() {
  calls.push_back("close");
  open = false;
}

}  // namespace corvel::testing
