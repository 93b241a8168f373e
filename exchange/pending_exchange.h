// One command awaiting its reply.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/frame.h"

namespace corvel {

struct PendingExchange {
  bool awaitingReply = false;                       // while false a poll tick does nothing
  std::uint32_t pollTicks = 0;                      // ticks since the frame was sent
  std::array<std::uint8_t, FRAME_MAX> lastFrame{};  // kept for retransmission
  std::uint8_t lastFrameLength = 0;
  std::uint8_t pendingCommand = 0;  // code whose reply is awaited; 0 for none
};

}  // namespace corvel
