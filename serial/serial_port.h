// The serial line as the window uses it: open by name, line settings, purge, write, read what is
// waiting, close. Implementations: the Qt SerialPort backend for real ports and a memory port for
// tests. No toolkit types here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvel {

enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

// The line settings the tool applies after opening. Fields mirror what a driver keeps; the ones a
// backend cannot express (XON/XOFF characters and limits with software flow control off) are
// carried so that every backend sees the same request.
struct LineSettings {
  std::uint32_t baudRate = 9600;
  std::uint8_t dataBits = 8;
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  bool binary = true;
  bool parityCheck = true;  // nothing to check with no parity bit
  bool ctsFlow = false;
  bool dsrFlow = false;
  bool dtrOn = true;
  bool rtsOn = true;
  bool xonXoffOut = false;
  bool xonXoffIn = false;
  std::uint8_t xonChar = 0x11;
  std::uint8_t xoffChar = 0x13;
  std::uint16_t xonLimit = 100;
  std::uint16_t xoffLimit = 100;
};

struct PortTimeouts {
  // Reads return at once with whatever is queued.
  std::uint32_t readIntervalMs = 0xFFFFFFFFu;
  std::uint32_t readTotalMultiplierMs = 0;
  std::uint32_t readTotalConstantMs = 1000;
  // A write may take 2 ms per byte before it gives up.
  std::uint32_t writeTotalMultiplierMs = 2;
  std::uint32_t writeTotalConstantMs = 0;

  std::chrono::milliseconds WriteTimeoutFor(std::size_t bytes) const {
    return std::chrono::milliseconds(writeTotalConstantMs + writeTotalMultiplierMs * bytes);
  }
};

inline constexpr std::size_t PORT_QUEUE_SIZE = 4096;

enum class OpenError : std::uint8_t { None, NoSuchDevice, InUse, NoPermission, Other };

struct OpenResult {
  OpenError error = OpenError::None;
  std::string detail;  // a plain-words reason for the operator, empty on success

  bool Ok() const { return error == OpenError::None; }
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens the named port for exclusive read and write. A failure leaves the port closed.
  virtual OpenResult Open(std::string_view name) = 0;
  virtual bool IsOpen() const = 0;

  virtual void SetQueueSizes(std::size_t input, std::size_t output) = 0;
  virtual void SetTimeouts(const PortTimeouts& timeouts) = 0;
  // Applies the settings; false when the driver refuses them.
  virtual bool Configure(const LineSettings& settings) = 0;
  virtual void SetDtr(bool on) = 0;
  // Discards everything queued in both directions.
  virtual void Purge() = 0;

  // True when the bytes were taken or the write time-out ran out; false only on an error.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Bytes waiting in the input queue; 0 when the query fails.
  virtual std::size_t BytesWaiting() = 0;
  // Reads up to out.size() bytes that are already queued, without waiting. Returns the count;
  // 0 on failure.
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;

  // Releases the handle alone: no DTR drop, no purge. Harmless when closed.
  virtual void Close() = 0;
};

}  // namespace corvel
