#include "tools/tracker-sim/sim_serial_port.h"

#include <algorithm>

namespace corvel::sim {

OpenResult SimSerialPort::Open(std::string_view name) {
  calls_.openNames.emplace_back(name);
  if (open_) return {OpenError::InUse, "the port is already open"};
  if (openError_ != OpenError::None) return {openError_, "open refused by the test"};
  open_ = true;
  if (hungUp_) {
    // A fresh line: what was in flight when it dropped is gone.
    hungUp_ = false;
    scheduled_.clear();
    input_.clear();
    device_.ResumeAfterHangUp();
  }
  return {};
}

void SimSerialPort::SetQueueSizes(std::size_t input, std::size_t output) {
  calls_.inputQueueSize = input;
  calls_.outputQueueSize = output;
  if (input > 0) inputCapacity_ = input;
}

bool SimSerialPort::Configure(const LineSettings& settings) {
  calls_.settings = settings;
  return open_ && !hungUp_ && !failConfigure_;
}

void SimSerialPort::Purge() {
  ++calls_.purges;
  input_.clear();
}

bool SimSerialPort::Write(std::span<const std::uint8_t> bytes) {
  calls_.writes.emplace_back(bytes.begin(), bytes.end());
  if (!open_ || hungUp_ || failWrite_) return false;

  Response response = device_.Feed(bytes);
  auto due = std::max(now_, lineBusyUntil_);
  for (auto& chunk : response.chunks) {
    due += chunk.delay;
    scheduled_.push_back({due, std::move(chunk.bytes)});
  }
  if (response.hangUp) scheduled_.push_back({due + response.hangUpDelay, {}, true});
  lineBusyUntil_ = due;
  Deliver();
  return true;
}

std::size_t SimSerialPort::BytesWaiting() {
  if (!open_ || hungUp_) return 0;
  return input_.size();
}

std::size_t SimSerialPort::Read(std::span<std::uint8_t> out) {
  if (!open_ || hungUp_) return 0;
  const std::size_t count = std::min(out.size(), input_.size());
  std::copy_n(input_.begin(), count, out.begin());
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

void SimSerialPort::Close() {
  if (!open_) return;
  ++calls_.closes;
  open_ = false;
  input_.clear();
}

void SimSerialPort::InjectInput(std::span<const std::uint8_t> bytes) {
  Enqueue(bytes);
}

void SimSerialPort::Advance(std::chrono::milliseconds elapsed) {
  now_ += elapsed;
  Deliver();
}

std::size_t SimSerialPort::BytesInFlight() const {
  std::size_t total = 0;
  for (const auto& s : scheduled_) total += s.bytes.size();
  return total;
}

void SimSerialPort::Enqueue(std::span<const std::uint8_t> bytes) {
  // A full driver queue loses what does not fit, as a real one does.
  const std::size_t room = inputCapacity_ > input_.size() ? inputCapacity_ - input_.size() : 0;
  const auto take = std::min(room, bytes.size());
  input_.insert(input_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
}

void SimSerialPort::Deliver() {
  while (!scheduled_.empty() && scheduled_.front().due <= now_) {
    Scheduled next = std::move(scheduled_.front());
    scheduled_.pop_front();
    if (next.hangUp) {
      hungUp_ = true;
      input_.clear();
      scheduled_.clear();
      return;
    }
    // With the port closed there is no driver queue: what arrives then is lost.
    if (open_) Enqueue(next.bytes);
  }
}

}  // namespace corvel::sim
