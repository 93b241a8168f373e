// The one owner of the awaited command. A front end writes a command frame and calls Begin; a
// driver then has the engine write it again while no reply comes and give up in time, and offers
// it the replies it finds; the engine acts on a reply by its code: the awaited code with a good
// checksum (and, for the device ID, the server address and the data interval, the echo of the
// values sent) ends the exchange.
//
// Two drivers, on the same rules and the same times (exchange/exchange_timing.h):
//   the window's poll timer  ─► ExchangePollDriver  (exchange/poll_driver.h)
//   bytes arrived + a timer  ─► ExchangeEventDriver (exchange/event_driver.h)
//
// Everything runs on the front end's one thread. The engine changes its state before it calls
// out, so an outcome sees the exchange already ended; a front end begins its next exchange once
// the driver's call has returned, never from inside an outcome.
#pragma once

#include <cstdint>
#include <span>

#include "exchange/exchange_front_end.h"
#include "exchange/exchange_timing.h"
#include "exchange/pending_exchange.h"
#include "protocol/frame.h"

namespace corvel {

inline constexpr std::string_view GIVE_UP_LINE = "Operation Fail!";

class ExchangeEngine {
 public:
  ExchangeEngine(ExchangeLine& line, ExchangeOutcomes& outcomes, const EchoSource& echo)
      : line(line), outcomes(outcomes), echo(echo) {}
  ExchangeEngine(const ExchangeEngine&) = delete;
  ExchangeEngine& operator=(const ExchangeEngine&) = delete;

  // Records the frame just written and the code whose reply is awaited; replaces any exchange
  // still running.
  void Begin(const CommandFrame& frame, std::uint8_t code);
  // Ends the exchange without a word; the awaited code is kept.
  void Abandon();
  // The exchange runs on, but no reply counts for it any more.
  void ForgetAwaitedCode();

  // Writes the kept frame again.
  void Retransmit();
  // No reply in time: the exchange ends and the front end is told.
  void GiveUp();
  // A reply found on the line, acted on by its code. Ignored while nothing is awaited.
  void Offer(const ReplyFrame& reply);
  // One more tick of the window's poll timer for this exchange; the count so far.
  std::uint32_t CountPollTick() { return ++state.pollTicks; }

  bool Awaiting() const { return state.awaitingReply(); }
  std::uint8_t AwaitedCode() const { return state.pendingCommand(); }
  const PendingExchange& State() const { return state; }
  // Tells exchanges apart: a new number with every Begin.
  std::uint64_t ExchangeNumber() const { return begun; }

 private:
  void End(const Answer& answer);

  ExchangeLine& line;
  ExchangeOutcomes& outcomes;
  const EchoSource& echo;
  PendingExchange state;
  std::uint64_t begun = 0;
};

}  // namespace corvel
