// Command line of tracker-sim.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/tracker-sim/faults.h"

namespace corvel::sim {

struct SimOptions {
  std::string imei;  // empty: the device's default
  Fault everyFault = Fault::None;
  Fault nextFault = Fault::None;
  // 0 queues nothing, and nextFault is then ignored.
  std::uint32_t nextFaultCount = 0;
  std::optional<std::uint32_t> randomSeed;
  // Used only when randomSeed is set.
  std::uint32_t faultRatePercent = 20;
  std::optional<std::chrono::milliseconds> delay;
  std::uint32_t hangUpAfter = 0;
  // Unset: a line that hung up is not opened again.
  std::optional<std::chrono::milliseconds> backAfter;
  std::optional<std::chrono::milliseconds> unplugAfter;
  std::string link;
  bool pace = false;
  bool quiet = false;
  bool showSecrets = false;
  bool help = false;
};

// Test error before using options: after a failure they hold whatever was parsed up to the bad
// argument.
struct ParsedOptions {
  SimOptions options;
  std::string error;  // empty when the command line was good
};

ParsedOptions ParseSimOptions(std::span<const std::string_view> args);

// Without this extern, a const pointer at namespace scope would be local to its source file.
extern const char* const SIM_USAGE;

}  // namespace corvel::sim
