// One command and the reply it waits for, in one of three phases:
//
//   Idle             nothing is retransmitted and no reply is acted on
//   AwaitingCode     the frame is retransmitted until a reply with its code ends the exchange,
//                    or the time runs out
//   AwaitingNothing  "Set All Select" began while the exchange ran: the frame is still
//                    retransmitted and the time still runs out, but no reply can end it
//
// The code stays behind when the exchange is given up or abandoned (a batch waits while it is
// not 0), and is 0 once a reply has ended the exchange or a batch has begun.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/frame.h"

namespace corvel {

enum class ExchangePhase : std::uint8_t { Idle, AwaitingCode, AwaitingNothing };

struct PendingExchange {
  ExchangePhase phase = ExchangePhase::Idle;
  std::uint32_t pollTicks = 0;                      // ticks since the frame was first sent
  std::array<std::uint8_t, FRAME_MAX> lastFrame{};  // kept for retransmission
  std::uint8_t lastFrameLength = 0;

  // While awaitingReply() is false a poll tick does nothing.
  bool awaitingReply() const { return phase != ExchangePhase::Idle; }
  // The awaited code: 0 for none, always 0 while AwaitingNothing. Left behind by a give-up or
  // an abandon, when no reply counts any more.
  std::uint8_t pendingCommand() const { return code; }

  std::uint8_t code = 0;
};

}  // namespace corvel
