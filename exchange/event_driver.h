// Drives the exchange engine without poll ticks: a reply is taken as soon as its last byte has
// arrived, and the retransmissions and the give-up happen at their times. For a front end with
// an event loop (readyRead and a single-shot timer per port), many ports on one thread.
//
//   Send(frame, now) ─► line.Write ─► engine.Begin
//   BytesArrived()   ─► line.Read (all of it) ─► FrameAssembler (pieces joined) ─► engine.Offer
//   TimeReached(now) ─► engine.Retransmit every RETRANSMIT_INTERVAL, engine.GiveUp at
//                       GIVE_UP_AFTER; NextDeadline() says when to call it again
//
// Time is whatever the front end's clock says (a monotonic clock, or a virtual one in tests);
// nothing here reads a clock. The front end sends its next command once BytesArrived has
// returned; the bytes after the reply that ended an exchange are older than that command and
// are dropped by its Send.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "exchange/exchange_engine.h"
#include "protocol/frame_assembler.h"

namespace corvel {

class ExchangeEventDriver {
 public:
  using Instant = std::chrono::milliseconds;  // since the front end's own epoch

  ExchangeEventDriver(ExchangeEngine& engine, ExchangeLine& line) : engine(engine), line(line) {}

  // Begins the exchange and writes its frame. Bytes received before it cannot be its reply:
  // whatever the line holds is read and dropped first.
  void Send(const CommandFrame& frame, Instant now);
  // Reads what the line holds, joins the pieces into frames and offers each reply, up to the
  // reply that ends the exchange.
  void BytesArrived();
  // Retransmissions that are due, then the give-up once the time is out.
  void TimeReached(Instant now);
  // When TimeReached should next run; none while no reply is awaited.
  std::optional<Instant> NextDeadline() const;

  // Every frame and every run of dropped bytes taken from the line, before it is acted on.
  std::function<void(const AssembledItem&)> onReceived;

 private:
  void DropWaitingInput();

  ExchangeEngine& engine;
  ExchangeLine& line;
  FrameAssembler assembler{FrameKind::Reply};
  Instant sentAt{};
  std::uint32_t retransmissions = 0;
};

}  // namespace corvel
