#include "exchange/poll_driver.h"

#include <array>

namespace corvel {

void ExchangePollDriver::Tick() {
  if (!engine.Awaiting()) return;
  const std::uint32_t tick = engine.CountPollTick();

  if (tick % RETRANSMIT_TICKS == 0) {
    const std::uint64_t served = engine.ExchangeNumber();
    engine.Retransmit();
    // The ticks that ran inside a failed write's message box may have ended this exchange or
    // begun another: this tick has nothing left to do for either.
    if (!engine.Awaiting() || engine.ExchangeNumber() != served) return;
  }

  if (tick > TIMEOUT_TICKS) {
    engine.GiveUp();
    return;
  }

  if (!line.IsOpen()) return;

  std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> receiveArea{};
  const std::size_t count = line.Read(receiveArea);
  if (count == 0) return;

  const auto reply = FindReplyFrame(std::span<const std::uint8_t>(receiveArea.data(), count));
  if (reply) engine.Offer(*reply);
}

}  // namespace corvel
