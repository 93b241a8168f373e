// Drives the exchange engine from the window's poll timer: every tick counts, every
// RETRANSMIT_TICKS-th writes the frame again, a tick past TIMEOUT_TICKS gives up, and any other
// tick reads what the line holds (at most RECEIVE_BUFFER_SIZE bytes, nothing carried to the next
// tick) and offers the reply found in them.
//
//   Tick() ─► engine.CountPollTick ─► engine.Retransmit | engine.GiveUp | line.Read ─► engine.Offer
//
// A failed retransmission may show a modal message box whose own loop runs further ticks, in
// full, before this one resumes.
#pragma once

#include "exchange/exchange_engine.h"

namespace corvel {

class ExchangePollDriver {
 public:
  ExchangePollDriver(ExchangeEngine& engine, ExchangeLine& line) : engine(engine), line(line) {}

  void Tick();

 private:
  ExchangeEngine& engine;
  ExchangeLine& line;
};

}  // namespace corvel
