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
  ++sends;
  sentAt = now;
  retransmissions = 0;
  // Begun before the write: a write that finds the line gone may end the exchange at once.
  engine.Begin(frame, frame.bytes[3]);
  line.Write(frame.View());
}

void ExchangeEventDriver::BytesArrived() {
  // A line may announce more bytes from inside a read; the loop below takes them all anyway.
  if (reading) return;
  reading = true;
  ReadAll();
  reading = false;
}

void ExchangeEventDriver::ReadAll() {
  const std::uint64_t sendsBefore = sends;
  std::array<std::uint8_t, READ_CHUNK> chunk{};
  for (std::size_t n = line.Read(chunk); n != 0; n = line.Read(chunk)) {
    for (const AssembledItem& item : assembler.Push(std::span(chunk).first(n))) {
      if (onReceived) onReceived(item);
      if (item.dropped) continue;
      engine.Offer(item.frame);
      // The next command went out from inside an outcome: what is left is older than it.
      if (sends != sendsBefore) return;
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
