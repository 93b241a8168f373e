// The serial line as every front end uses it: open by name, line settings, purge, write, read
// what is waiting, close. Implementations: QtSerialPort on Linux; Win32SerialPort (the window)
// and Win32OverlappedPort (corvel-provision) on Windows; for tests, SimSerialPort (the
// emulator's tracker on the other end, in memory) and MemoryPort. No toolkit types here.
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

// Flow control as the backends offer it: none, RTS/CTS, or XON/XOFF with the driver's own
// characters and limits.
enum class FlowControl : std::uint8_t { None, Hardware, Software };

// The line settings the tool applies after opening: only what a backend applies.
struct LineSettings {
  std::uint32_t baudRate = 9600;
  std::uint8_t dataBits = 8;
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  FlowControl flowControl = FlowControl::None;
  bool dtrOn = true;
  bool rtsOn = true;  // under hardware flow control the driver drives RTS itself
};

// Reads never wait (only what is already queued is read), so the one time-out is the write's.
struct PortTimeouts {
  // A write may take 2 ms per byte before it gives up.
  std::chrono::milliseconds writePerByte{2};

  std::chrono::milliseconds WriteTimeoutFor(std::size_t bytes) const {
    return writePerByte * static_cast<std::chrono::milliseconds::rep>(bytes);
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

  // The driver's input queue: bytes that arrive while it is full are lost. The output queue has
  // no setting: Qt SerialPort's is unbounded, the Win32 backends give it PORT_QUEUE_SIZE.
  virtual void SetInputQueueSize(std::size_t bytes) = 0;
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
