// What the exchange engine needs from a front end, in three small pieces: the line it writes and
// reads, where its outcomes go, and the values an echo reply is compared with. The window
// provides all three from its fields and log pane; the provisioning command from a port and a
// profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/commands.h"

namespace corvel {

class ExchangeLine {
 public:
  virtual ~ExchangeLine() = default;
  // The engine does not look at the outcome: a front end reports a failed write its own way.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Bytes already received, at most out.size(); 0 when none (or no port).
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
  virtual bool IsOpen() const = 0;
};

// A reply that ended its exchange: the line the window logs for it, and whether the window
// refreshes its controls before and after that line. Read Info's answer has no line.
struct Answer {
  std::uint8_t code = 0;
  std::string_view line;
  bool refreshAround = false;
};

// Called after the engine has updated its state, so an outcome sees its exchange already ended.
// A front end begins its next exchange once the driver's call has returned, never from in here.
class ExchangeOutcomes {
 public:
  virtual ~ExchangeOutcomes() = default;
  virtual void Answered(const Answer& answer) = 0;
  // A Read Info reply carried an IMEI (whatever was awaited).
  virtual void ImeiReported(std::string_view imei) = 0;
  // No reply in time; the exchange has ended.
  virtual void GaveUp() = 0;
};

// The values an echo reply is compared with, as they stand when the reply is read. Asked for
// only when an echoing reply has arrived, so the copy costs nothing on the poll path.
struct EchoValues {
  std::string deviceId;
  Ipv4Octets serverIp{};
  std::uint32_t serverPort = 0;
  std::uint32_t dataInterval = 0;
  std::uint32_t startTime = 0;
};

class EchoSource {
 public:
  virtual ~EchoSource() = default;
  virtual EchoValues Echo() const = 0;
};

}  // namespace corvel
