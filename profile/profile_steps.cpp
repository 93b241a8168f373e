#include "profile/profile_steps.h"

#include "profile/profile_rules.h"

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

// The frame of a group the profile holds.
std::optional<CommandFrame> Encode(const Profile& p, SettingsGroup group) {
  switch (group) {
    case SettingsGroup::DeviceId:
      return EncodeDeviceId(*p.deviceId);
    case SettingsGroup::AddrPort:
      return EncodeServerAddr(p.server->ip, p.server->port);
    case SettingsGroup::Interval:
      return EncodeDataInterval(p.dataInterval->minutes, p.dataInterval->startTime);
    case SettingsGroup::MonitorMode:
      return std::nullopt;
    case SettingsGroup::Apn:
      return EncodeApn(*p.apn);
    case SettingsGroup::GprsLogin:
      return EncodeGprsLogin(p.gprsLogin->user, p.gprsLogin->password);
    case SettingsGroup::TimeZone:
      return EncodeTimeZone(*p.timeZone);
    case SettingsGroup::Protocol:
      return EncodeProtocol(*p.protocol == TransmitProtocol::Tcp);
    case SettingsGroup::Password:
      return EncodeDevicePassword(*p.devicePassword);
    case SettingsGroup::Auth1:
    case SettingsGroup::Auth2:
    case SettingsGroup::Auth3: {
      const std::size_t slot = AuthSlot(group);
      return EncodeAuthNumber(static_cast<std::uint8_t>(slot), *p.authNumbers[slot]);
    }
    case SettingsGroup::Dns:
      return EncodeDns(p.dns->name, p.dns->port);
  }
  return std::nullopt;
}

// The groups whose reply echoes the values sent.
bool Echoes(std::uint8_t code) {
  return code == CMD_DEVICE_ID || code == CMD_SERVER_ADDR || code == CMD_DATA_INTERVAL;
}

}  // namespace

std::optional<std::vector<ProfileStep>> StepsFor(const Profile& profile) {
  // The rules keep every text within what its encoder takes; checked here so that no frame is
  // ever cut or left out.
  if (!ProfileRuleBreaks("profile", profile).empty()) return std::nullopt;

  std::vector<ProfileStep> steps;
  const EchoValues echo = ProfileEcho(profile);
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (!HasGroup(profile, row.group)) continue;
    const auto frame = Encode(profile, row.group);
    if (!frame) return std::nullopt;
    steps.push_back({row.stepName, *frame, frame->Code(),
                     Echoes(row.code) ? std::optional(echo) : std::nullopt});
  }
  return steps;
}

ProfileStep ReadInfoStep() {
  return {"read_info", *EncodeReadInfo(), CMD_READ_INFO, std::nullopt};
}

}  // namespace corvel
