// The one owner of the awaited command. A front end writes a command frame and calls Begin; from
// then on the engine writes it again while no reply comes, gives up in time, and acts on a reply
// by its code: the awaited code with a good checksum (and, for the device ID, the server address
// and the data interval, the echo of the values sent) ends the exchange.
//
// Two ways to drive it, on the same rules:
//   the window's poll timer  ─► PollTick (counts ticks, reads what one tick reads)
//   bytes arrived + a timer  ─► ExchangeEventDriver (exchange/event_driver.h)
//
// Everything runs on the front end's one thread. A front end's callbacks may re-enter the engine
// (a message box that runs timer ticks, the next command begun from an outcome): the engine
// changes its state before it calls out and looks at it afresh afterwards.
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

  // One tick of the window's poll timer: counts, retransmits every RETRANSMIT_TICKS, gives up
  // after TIMEOUT_TICKS, and otherwise reads what the line holds (at most RECEIVE_BUFFER_SIZE
  // bytes) and offers the reply found in them. A tick that arrives while an earlier one is held
  // inside a message box (a failed retransmission's "Send Fail!") is skipped; the held one
  // resumes.
  void PollTick();

  bool Awaiting() const { return state.awaitingReply; }
  std::uint8_t AwaitedCode() const { return state.pendingCommand; }
  const PendingExchange& State() const { return state; }

 private:
  void RunPollTick();
  void End(const Answer& answer);

  ExchangeLine& line;
  ExchangeOutcomes& outcomes;
  const EchoSource& echo;
  PendingExchange state;
  bool pollTickRunning = false;
};

}  // namespace corvel
