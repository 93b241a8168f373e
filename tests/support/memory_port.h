// A serial port in memory: what the tool writes and every call it makes are recorded, what a
// test queues is read back, opening, configuring and writing can be made to fail, and the line
// can drop as a pulled adapter's does.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serial/serial_port.h"

namespace corvel::testing {

using Bytes = std::vector<std::uint8_t>;

class MemoryPort : public SerialPort {
 public:
  // --- Test controls ------------------------------------------------------------------
  void QueueInput(const Bytes& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
  std::size_t Queued() const { return input.size(); }
  // Empties the input without recording a purge (a test resetting the line, not the tool).
  void DiscardInput() { input.clear(); }
  void FailOpen(OpenError error, std::string detail) {
    openFailure = OpenResult{error, std::move(detail)};
  }
  void FailConfigure(bool fail) { failConfigure = fail; }
  void FailWrites(bool fail) { failWrites = fail; }
  // The line is lost: what was queued is gone, writes fail, nothing more is read and the port
  // no longer reports itself open, until the tool opens it again.
  void DropLine() {
    lineDropped = true;
    input.clear();
  }
  bool LineDropped() const { return lineDropped; }
  // Called when an open brings back a line that had dropped (the other end starts afresh).
  std::function<void()> onLineBack;
  // Called after every write, e.g. to queue the tracker's answer.
  std::function<void(const Bytes&)> onWrite;

  const std::vector<Bytes>& Writes() const { return writes; }
  void ClearWrites() { writes.clear(); }
  const std::vector<std::string>& Calls() const { return calls; }
  const std::string& OpenedName() const { return openedName; }
  std::optional<LineSettings> Settings() const { return settings; }
  int OpenCount() const { return openCount; }

  // --- SerialPort ---------------------------------------------------------------------
  OpenResult Open(std::string_view name) override;
  bool IsOpen() const override { return open && !lineDropped; }
  void SetInputQueueSize(std::size_t bytes) override;
  void SetTimeouts(const PortTimeouts& timeouts) override;
  bool Configure(const LineSettings& settings) override;
  void SetDtr(bool on) override;
  void Purge() override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  std::size_t BytesWaiting() override { return IsOpen() ? input.size() : 0; }
  std::size_t Read(std::span<std::uint8_t> out) override;
  void Close() override;

 private:
  std::deque<std::uint8_t> input;
  std::vector<Bytes> writes;
  std::vector<std::string> calls;
  std::string openedName;
  std::optional<OpenResult> openFailure;
  std::optional<LineSettings> settings;
  bool failConfigure = false;
  bool failWrites = false;
  bool lineDropped = false;
  bool open = false;
  int openCount = 0;
};

}  // namespace corvel::testing
