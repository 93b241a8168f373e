// A serial port in memory with a TrackerDevice on the other end, for the tool's tests.
//
//   Write(frame) -> device.Feed -> chunks scheduled on a virtual clock -> Advance(ms) moves the
//   due ones into the input queue -> BytesWaiting / Read serve them.
//
// Nothing here waits: time passes only through Advance. Failures are switched on by the test,
// and every call the tool makes is recorded in Calls().
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "serial/serial_port.h"
#include "tools/tracker-sim/reply_timeline.h"
#include "tools/tracker-sim/tracker_device.h"

namespace corvel::sim {

struct SerialCalls {
  std::vector<std::string> openNames;    // every Open attempt, failed ones included
  std::optional<LineSettings> settings;  // the last Configure
  std::optional<PortTimeouts> timeouts;
  std::size_t inputQueueSize = 0;
  std::vector<bool> dtr;  // every SetDtr, in order
  std::size_t purges = 0;
  std::size_t closes = 0;                         // Close calls while open
  std::vector<std::vector<std::uint8_t>> writes;  // every Write, failed ones included
};

class SimSerialPort : public SerialPort {
 public:
  // The device outlives the port.
  explicit SimSerialPort(TrackerDevice& device) : device(device) {}

  OpenResult Open(std::string_view name) override;
  bool IsOpen() const override { return open; }
  void SetInputQueueSize(std::size_t bytes) override;
  void SetTimeouts(const PortTimeouts& timeouts) override { calls.timeouts = timeouts; }
  bool Configure(const LineSettings& settings) override;
  void SetDtr(bool on) override { calls.dtr.push_back(on); }
  void Purge() override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  std::size_t BytesWaiting() override;
  std::size_t Read(std::span<std::uint8_t> out) override;
  void Close() override;

  // Test controls.
  void FailOpen(OpenError error) { openError = error; }  // OpenError::None: opens again
  void FailConfigure(bool fail) { failConfigure = fail; }
  void FailWrite(bool fail) { failWrite = fail; }
  // Bytes arrive as if the tracker had sent them now.
  void InjectInput(std::span<const std::uint8_t> bytes);
  void Advance(std::chrono::milliseconds elapsed);
  std::chrono::milliseconds Now() const { return now; }
  bool HungUp() const { return hungUp; }
  // Scheduled bytes that have not arrived yet.
  std::size_t BytesInFlight() const;

  const SerialCalls& Calls() const { return calls; }
  TrackerDevice& Device() { return device; }

 private:
  void Deliver();
  void Enqueue(std::span<const std::uint8_t> bytes);

  TrackerDevice& device;
  SerialCalls calls;
  bool open = false;
  bool hungUp = false;
  OpenError openError = OpenError::None;
  bool failConfigure = false;
  bool failWrite = false;
  std::size_t inputCapacity = PORT_QUEUE_SIZE;
  std::chrono::milliseconds now{0};
  ReplyTimeline timeline;
  std::deque<Arrival> scheduled;
  std::deque<std::uint8_t> input;
};

}  // namespace corvel::sim
