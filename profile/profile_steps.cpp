#include "profile/profile_steps.h"

#include "profile/profile_rules.h"

namespace corvel {
namespace {

constexpr std::array<std::string_view, AUTH_NUMBER_SLOTS> AUTH_NUMBER_STEPS = {
    "auth_number_1", "auth_number_2", "auth_number_3"};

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
  const auto add = [&steps](std::string_view name, const std::optional<CommandFrame>& frame,
                            std::optional<EchoValues> echoed = std::nullopt) {
    if (!frame) return false;
    steps.push_back({name, *frame, frame->Code(), echoed});
    return true;
  };

  bool built = true;
  if (profile.deviceId) built &= add("device_id", EncodeDeviceId(*profile.deviceId), echo);
  if (profile.server) {
    built &=
        add("server_address", EncodeServerAddr(profile.server->ip, profile.server->port), echo);
  }
  if (profile.dataInterval) {
    built &= add("data_interval",
                 EncodeDataInterval(profile.dataInterval->minutes, profile.dataInterval->startTime),
                 echo);
  }
  if (profile.apn) built &= add("apn", EncodeApn(*profile.apn));
  if (profile.gprsLogin) {
    built &=
        add("gprs_login", EncodeGprsLogin(profile.gprsLogin->user, profile.gprsLogin->password));
  }
  if (profile.timeZone) built &= add("time_zone", EncodeTimeZone(*profile.timeZone));
  if (profile.protocol) {
    built &= add("protocol", EncodeProtocol(*profile.protocol == TransmitProtocol::Tcp));
  }
  if (profile.devicePassword) {
    built &= add("device_password", EncodeDevicePassword(*profile.devicePassword));
  }
  for (std::size_t slot = 0; slot < AUTH_NUMBER_SLOTS; ++slot) {
    if (profile.authNumbers[slot]) {
      built &= add(AUTH_NUMBER_STEPS[slot],
                   EncodeAuthNumber(static_cast<std::uint8_t>(slot), *profile.authNumbers[slot]));
    }
  }
  if (profile.dns) built &= add("dns", EncodeDns(profile.dns->name, profile.dns->port));
  if (!built) return std::nullopt;
  return steps;
}

ProfileStep ReadInfoStep() {
  return {"read_info", *EncodeReadInfo(), CMD_READ_INFO, std::nullopt};
}

}  // namespace corvel
