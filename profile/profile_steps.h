// A profile as the frames that carry it: one step per group, in the window's batch order
// (its monitor-mode step aside, which profiles do not have). Each step names itself for the
// report, holds its frame built by the protocol encoders, the code whose reply ends it, and for
// the codes whose reply echoes the values, what the echo is compared with.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "exchange/exchange_front_end.h"
#include "profile/profile.h"
#include "protocol/frame.h"

namespace corvel {

struct ProfileStep {
  std::string_view name;  // device_id, server_address, ... as the report shows it
  CommandFrame frame;
  std::uint8_t awaitedCode = 0;
  // Device ID, server address and data interval: the values the reply must echo.
  std::optional<EchoValues> echo;
};

// The steps of a profile; nullopt for a profile the rules refuse (one made in code).
std::optional<std::vector<ProfileStep>> StepsFor(const Profile& profile);

// Read Info, which asks the tracker for its IMEI; the provisioning command sends it first.
ProfileStep ReadInfoStep();

}  // namespace corvel
