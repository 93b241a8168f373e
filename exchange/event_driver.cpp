#include "exchange/event_driver.h"

#include <array>

namespace corvel {
namespace {

// Bytes taken from the line per read; a reply is at most RECEIVE_BUFFER_SIZE.
constexpr std::size_t READ_CHUNK = 256;

}  // namespace

void ExchangeEventDriver::DropWaitingInput() {
  std::array<std::uint8_t, READ_CHUNK> discard{};
  while (line.Read(discard) != 0) {
  }
  assembler.Reset();
}

void ExchangeEventDriver::Send(const CommandFrame& frame, Instant now) {
  DropWaitingInput();
  sentAt = now;
  retransmissions = 0;
  // Begun before the write: a write that finds the line gone may end the exchange at once.
  engine.Begin(frame, frame.Code());
  line.Write(frame.View());
}

void ExchangeEventDriver::BytesArrived() {
  const std::uint64_t served = engine.ExchangeNumber();
  std::array<std::uint8_t, READ_CHUNK> chunk{};
  for (std::size_t n = line.Read(chunk); n != 0; n = line.Read(chunk)) {
    for (const AssembledItem& item : assembler.Push(std::span(chunk).first(n))) {
      if (onReceived) onReceived(item);
      if (item.dropped) continue;
      const bool awaiting = engine.Awaiting();
      engine.Offer(item.frame);
      // What follows the reply that ended this exchange is older than the next command.
      if (awaiting && (!engine.Awaiting() || engine.ExchangeNumber() != served)) return;
    }
  }
}

std::optional<ExchangeEventDriver::Instant> ExchangeEventDriver::NextDeadline() const {
  if (!engine.Awaiting()) return std::nullopt;
  const Instant giveUpAt = sentAt + GIVE_UP_AFTER;
  const Instant retransmitAt = sentAt + RETRANSMIT_INTERVAL * (retransmissions + 1);
  return retransmitAt < giveUpAt ? retransmitAt : giveUpAt;
}

void ExchangeEventDriver::TimeReached(Instant now) {
  for (auto due = NextDeadline(); due && *due <= now; due = NextDeadline()) {
    if (*due < sentAt + GIVE_UP_AFTER) {
      ++retransmissions;
      engine.Retransmit();
    } else {
      engine.GiveUp();
    }
  }
}

}  // namespace corvel
