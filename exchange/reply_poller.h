// The reply poll: every tick while a reply is awaited it counts, retransmits every sixth tick,
// gives up after TIMEOUT_TICKS, and otherwise reads what the port holds, finds a reply frame and
// dispatches it by its code. It knows no window: a host gives it the port, the log and the
// values that echoes are compared with, so a command-line front end can drive it as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "exchange/pending_exchange.h"
#include "protocol/commands.h"
#include "protocol/frame.h"

namespace corvel {

inline constexpr std::uint32_t RETRANSMIT_TICKS = 6;
inline constexpr std::uint32_t TIMEOUT_TICKS = 200;

// The values an echo reply is compared with, as they stand when the reply is read.
struct EchoValues {
  std::string_view deviceId;
  Ipv4Octets serverIp{};
  std::uint32_t serverPort = 0;
  std::uint32_t dataInterval = 0;
  std::uint32_t startTime = 0;
};

class ExchangeHost {
 public:
  virtual ~ExchangeHost() = default;
  virtual void WritePort(std::span<const std::uint8_t> bytes) = 0;
  virtual std::size_t ReadPort(std::span<std::uint8_t> out) = 0;
  virtual bool PortOpen() const = 0;
  virtual void AppendLog(std::string line) = 0;
  // Writes the values back into the controls (the log pane untouched).
  virtual void Refresh() = 0;
  virtual bool BatchRunning() const = 0;
  virtual void StopBatch() = 0;
  virtual EchoValues Echo() const = 0;
};

class ReplyPoller {
 public:
  explicit ReplyPoller(ExchangeHost& host) : host(host) {}

  // Records the frame just written and the code whose reply is awaited; replaces any exchange
  // still running.
  void BeginExchange(const CommandFrame& frame, std::uint8_t code);

  // One tick of the poll timer. A tick that arrives while an earlier one is held inside a
  // message box (a failed retransmission's "Send Fail!") is skipped; the held one resumes.
  void PollReply();

  PendingExchange& Pending() { return pending; }
  const PendingExchange& Pending() const { return pending; }

 private:
  void RunTick();
  void Dispatch(const ReplyFrame& reply);
  void Clear();
  void AppendRefreshed(std::string line);

  ExchangeHost& host;
  PendingExchange pending;
  bool tickRunning = false;
};

}  // namespace corvel
