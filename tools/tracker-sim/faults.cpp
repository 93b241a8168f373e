/*
 * Maps fault kinds to their names and back through one table, and picks the fault for each reply.
 * Next settles it in a fixed order: queued, then constant, then random, then none.
 */
#include "tools/tracker-sim/faults.h"

#include <array>
#include <iterator>
#include <utility>

namespace corvel::sim {
namespace {

constexpr std::array<std::pair<Fault, std::string_view>, 7> FAULT_NAMES = {{
    {Fault::None, "none"},
    {Fault::Silence, "silence"},
    {Fault::Noise, "noise"},
    {Fault::BadChecksum, "bad-checksum"},
    {Fault::WrongEcho, "wrong-echo"},
    {Fault::Split, "split"},
    {Fault::Delay, "delay"},
}};

}  // namespace

std::string_view FaultName(Fault fault) {
  for (const auto& [f, name] : FAULT_NAMES) {
    if (f == fault) return name;
  }
  return "?";
}

std::optional<Fault> ParseFault(std::string_view name) {
  for (const auto& [f, n] : FAULT_NAMES) {
    if (n == name) return f;
  }
  return std::nullopt;
}

void FaultPlan::SetRandom(std::uint32_t seed, std::uint32_t percent) {
  random = true;
  ratePercent = percent > 100 ? 100 : percent;
  rng.seed(seed);
}

Fault FaultPlan::Next() {
  if (queuedLeft > 0) {
    --queuedLeft;
    return queued;
  }
  if (every != Fault::None) return every;
  if (!random) return Fault::None;
  // Plain modulo of the engine's output: distributions may differ between libraries.
  const auto roll = rng() % 100u;
  // Drawn even when the roll misses, so each random decision uses two engine outputs and changing
  // the rate doesn't shift later draws. Rolls run from 0 to 99: a rate of 0 never faults, 100
  // always does.
  const auto pick = rng() % std::size(RANDOM_FAULTS);
  return roll < ratePercent ? RANDOM_FAULTS[pick] : Fault::None;
}

}  // namespace corvel::sim
