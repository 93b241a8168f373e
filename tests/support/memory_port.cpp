#include "tests/support/memory_port.h"

#include <algorithm>

namespace corvel::testing {

OpenResult MemoryPort::Open(std::string_view name) {
  calls_.push_back("open " + std::string(name));
  if (openFailure_) return *openFailure_;
  open_ = true;
  ++openCount_;
  openedName_ = std::string(name);
  return {};
}

void MemoryPort::SetQueueSizes(std::size_t input, std::size_t output) {
  calls_.push_back("queues " + std::to_string(input) + " " + std::to_string(output));
}

void MemoryPort::SetTimeouts(const PortTimeouts& timeouts) {
  calls_.push_back("timeouts " + std::to_string(timeouts.writeTotalMultiplierMs));
}

bool MemoryPort::Configure(const LineSettings& settings) {
  calls_.push_back("configure");
  settings_ = settings;
  return !failConfigure_;
}

void MemoryPort::SetDtr(bool on) {
  calls_.push_back(on ? "dtr on" : "dtr off");
}

void MemoryPort::Purge() {
  calls_.push_back("purge");
  input_.clear();
}

bool MemoryPort::Write(std::span<const std::uint8_t> bytes) {
  if (!open_ || failWrites_) return false;
  writes_.emplace_back(bytes.begin(), bytes.end());
  if (onWrite) onWrite(writes_.back());
  return true;
}

std::size_t MemoryPort::Read(std::span<std::uint8_t> out) {
  if (!open_) return 0;
  const std::size_t n = std::min(out.size(), input_.size());
  std::copy_n(input_.begin(), n, out.begin());
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void MemoryPort::Close() {
  calls_.push_back("close");
  open_ = false;
}

}  // namespace corvel::testing
