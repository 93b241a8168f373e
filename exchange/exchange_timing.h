// The exchange's times, stated once. A command is written again every RETRANSMIT_INTERVAL while
// no reply has come, and given up GIVE_UP_AFTER after it was first written. The window counts
// them in ticks of its poll timer; a front end that reads as bytes arrive arms timers for them.
#pragma once

#include <chrono>
#include <cstdint>

namespace corvel {

inline constexpr std::chrono::milliseconds RETRANSMIT_INTERVAL{600};
inline constexpr std::chrono::milliseconds GIVE_UP_AFTER{20'000};

// The window's poll timer, and the tick counts that follow from it.
inline constexpr std::chrono::milliseconds POLL_PERIOD{100};
static_assert(RETRANSMIT_INTERVAL % POLL_PERIOD == std::chrono::milliseconds::zero());
static_assert(GIVE_UP_AFTER % POLL_PERIOD == std::chrono::milliseconds::zero());
inline constexpr std::uint32_t RETRANSMIT_TICKS = RETRANSMIT_INTERVAL / POLL_PERIOD;  // 6
inline constexpr std::uint32_t TIMEOUT_TICKS = GIVE_UP_AFTER / POLL_PERIOD;           // 200

}  // namespace corvel
