/*
 * A serial port played in memory: Write hands the bytes to the device at once, while its reply
 * waits in scheduled until the virtual clock reaches it. Being open and being hung up are separate
 * states. After a hang-up the port still counts as open, but Configure, Write and Read yield
 * nothing until the caller closes it and opens it again.
 */
#include "tools/tracker-sim/sim_serial_port.h"

#include <algorithm>

namespace corvel::sim {

OpenResult SimSerialPort::Open(std::string_view name) {
  calls.openNames.emplace_back(name);
  // Tested before hungUp, so a dropped line comes back only after a Close.
  if (open) return {OpenError::InUse, "the port is already open"};
  if (openError != OpenError::None) return {openError, "open refused by the test"};
  open = true;
  if (hungUp) {
    // A fresh line: what was in flight when it dropped is gone.
    hungUp = false;
    scheduled.clear();
    input.clear();
    device.ResumeAfterHangUp();
  }
  return {};
}

void SimSerialPort::SetInputQueueSize(std::size_t bytes) {
  calls.inputQueueSize = bytes;
  // 0 is recorded but keeps the old capacity. A size below what is already queued discards
  // nothing; Enqueue just finds no room.
  if (bytes > 0) inputCapacity = bytes;
}

bool SimSerialPort::Configure(const LineSettings& settings) {
  calls.settings = settings;
  return open && !hungUp && !failConfigure;
}

void SimSerialPort::Purge() {
  ++calls.purges;
  input.clear();
}

bool SimSerialPort::Write(std::span<const std::uint8_t> bytes) {
  calls.writes.emplace_back(bytes.begin(), bytes.end());
  if (!open || hungUp || failWrite) return false;

  for (auto& arrival : timeline.Place(device.Feed(bytes), now)) {
    scheduled.push_back(std::move(arrival));
  }
  // A chunk without delay on an idle line can be read right after Write, with no Advance.
  Deliver();
  return true;
}

std::size_t SimSerialPort::BytesWaiting() {
  if (!open || hungUp) return 0;
  return input.size();
}

std::size_t SimSerialPort::Read(std::span<std::uint8_t> out) {
  if (!open || hungUp) return 0;
  const std::size_t count = std::min(out.size(), input.size());
  std::copy_n(input.begin(), count, out.begin());
  input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

// Scheduled chunks are kept: one that falls due after a reopen still arrives.
void SimSerialPort::Close() {
  if (!open) return;
  ++calls.closes;
  open = false;
  input.clear();
}

void SimSerialPort::InjectInput(std::span<const std::uint8_t> bytes) {
  Enqueue(bytes);
}

void SimSerialPort::Advance(std::chrono::milliseconds elapsed) {
  now += elapsed;
  Deliver();
}

std::size_t SimSerialPort::BytesInFlight() const {
  std::size_t total = 0;
  for (const auto& s : scheduled) total += s.bytes.size();
  return total;
}

void SimSerialPort::Enqueue(std::span<const std::uint8_t> bytes) {
  // A full driver queue loses what does not fit, as a real one does.
  const std::size_t room = inputCapacity > input.size() ? inputCapacity - input.size() : 0;
  // With room for 2 and 5 bytes arriving, the first 2 are kept.
  const auto take = std::min(room, bytes.size());
  input.insert(input.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
}

void SimSerialPort::Deliver() {
  while (!scheduled.empty() && scheduled.front().due <= now) {
    Arrival next = std::move(scheduled.front());
    scheduled.pop_front();
    if (next.hangUp) {
      hungUp = true;
      input.clear();
      // Whatever was queued behind the hang-up is lost with the line. next was moved out
      // beforehand, so clearing is harmless to it.
      scheduled.clear();
      return;
    }
    // With the port closed there is no driver queue: what arrives then is lost.
    if (open) Enqueue(next.bytes);
  }
}

}  // namespace corvel::sim
