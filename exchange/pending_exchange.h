// One command and the reply it waits for. The exchange is in one of three states:
//
//   Idle             no frame is retransmitted; a reply ends nothing
//   AwaitingCode     the frame is retransmitted until a reply with its code ends it, or time runs
//   out AwaitingNothing  a batch started while the exchange ran: the frame is still retransmitted
//                    and the time still runs out, but no reply can end it any more
//
// The code stays behind when the exchange ends by time or by a stop (a batch looks at it), and
// is 0 once a reply has ended the exchange or a batch has started.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/frame.h"

namespace corvel {

enum class ExchangePhase : std::uint8_t { Idle, AwaitingCode, AwaitingNothing };

struct PendingExchange {
  ExchangePhase phase = ExchangePhase::Idle;
  std::uint32_t pollTicks = 0;                      // ticks since the frame was sent
  std::array<std::uint8_t, FRAME_MAX> lastFrame{};  // kept for retransmission
  std::uint8_t lastFrameLength = 0;

  // While awaitingReply() is false a poll tick does nothing.
  bool awaitingReply() const { return phase != ExchangePhase::Idle; }
  // The code whose reply counts; 0 for none, and always 0 while AwaitingNothing.
  std::uint8_t pendingCommand() const { return code; }

  std::uint8_t code = 0;
};

}  // namespace corvel
