// Faults the emulator can put on a reply, and the plan that picks one per reply.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

namespace corvel::sim {

enum class Fault : std::uint8_t {
  None,
  Silence,      // no reply at all
  Noise,        // a few bytes without 0x55 in front of the reply
  BadChecksum,  // the last byte is off by one
  WrongEcho,    // echo codes: one payload byte altered; others: another command's code
  Split,        // the reply in two pieces with a gap between them
  Delay,        // the reply after a pause
};

// Faults a random plan draws from, in draw order.
inline constexpr Fault RANDOM_FAULTS[] = {Fault::Silence,   Fault::Noise, Fault::BadChecksum,
                                          Fault::WrongEcho, Fault::Split, Fault::Delay};

std::string_view FaultName(Fault fault);  // "none", "silence", "noise", "bad-checksum", ...
std::optional<Fault> ParseFault(std::string_view name);

// Which fault each reply gets. A queued fault (next K replies) wins over the fault for every
// reply, which wins over a random draw. Random draws use mt19937, whose sequence the language
// fixes, so a seed gives the same faults everywhere.
class FaultPlan {
 public:
  void SetEvery(Fault fault) { every = fault; }
  void QueueNext(Fault fault, std::uint32_t count) {
    queued = fault;
    queuedLeft = count;
  }
  void SetRandom(std::uint32_t seed, std::uint32_t ratePercent);

  // The fault for the next reply; consumes a queued one.
  Fault Next();

 private:
  Fault every = Fault::None;
  Fault queued = Fault::None;
  std::uint32_t queuedLeft = 0;
  bool random = false;
  std::uint32_t ratePercent = 0;
  std::mt19937 rng;
};

}  // namespace corvel::sim
