#include "profile/profile_steps.h"

#include "profile/profile_rules.h"
#include "profile/settings_groups.h"

namespace corvel {
namespace {

// The values every echoing reply of the profile is compared with.
EchoValues ProfileEcho(const Profile& profile) {
  EchoValues echo;
  if (profile.deviceId) echo.deviceId = *profile.deviceId;
  if (profile.server) {
    echo.serverIp = profile.server->ip;
    echo.serverPort = profile.server->port;
  }
  if (profile.dataInterval) {
    echo.dataInterval = profile.dataInterval->minutes;
    echo.startTime = profile.dataInterval->startTime;
  }
  return echo;
}

}  // namespace

std::optional<std::vector<ProfileStep>> StepsFor(const Profile& profile) {
  // The rules keep every text within what its encoder takes; checked here so that no frame is
  // ever cut or left out.
  if (!ProfileRuleBreaks("profile", profile).empty()) return std::nullopt;

  std::vector<ProfileStep> steps;
  const EchoValues echo = ProfileEcho(profile);
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (!row.held(profile)) continue;
    const auto frame = row.encode(profile);
    if (!frame) return std::nullopt;
    const bool echoes = CommandOf(row.code)->check == ReplyCheck::Echo;
    steps.push_back(
        {row.stepName, *frame, frame->Code(), echoes ? std::optional(echo) : std::nullopt});
  }
  return steps;
}

ProfileStep ReadInfoStep() {
  return {"read_info", *EncodeReadInfo(), CMD_READ_INFO, std::nullopt};
}

}  // namespace corvel
