#include "app/settings_profile.h"

#include <array>
#include <cstdint>
#include <string>

#include "app/config_dialog.h"
#include "text/number_text.h"

namespace corvel {
namespace {

constexpr std::array<ControlId, 13> GROUP_TICKS = {
    IDC_CHK_DEVICE_ID,  IDC_CHK_ADDR_PORT, IDC_CHK_INTERVAL, IDC_CHK_MONITOR_MODE, IDC_CHK_APN,
    IDC_CHK_GPRS_LOGIN, IDC_CHK_TIMEZONE,  IDC_CHK_PROTOCOL, IDC_CHK_PASSWORD,     IDC_CHK_AUTH1,
    IDC_CHK_AUTH2,      IDC_CHK_AUTH3,     IDC_CHK_DNS};

bool Ticked(int select) {
  return select == 1;
}

int Tick(bool named) {
  return named ? 1 : 0;
}

std::string AddressText(const Ipv4Octets& ip) {
  return FormatUnsigned(ip[0]) + '.' + FormatUnsigned(ip[1]) + '.' + FormatUnsigned(ip[2]) + '.' +
         FormatUnsigned(ip[3]);
}

// The window keeps a port in 32 bits, a profile in 16. A port that does not fit is refused in
// the profile rules' own words, with the key it comes paired with (whose value the rules check
// too).
std::optional<std::uint16_t> ProfilePort(std::string_view fileName, std::string_view pairedKey,
                                         std::string pairedValue, std::string_view portKey,
                                         std::uint32_t port, std::vector<std::string>& refusals) {
  if (port <= PORT_NUMBER_MAX) return static_cast<std::uint16_t>(port);
  const std::string section(PROFILE_SECTION);
  const std::array<ProfileEntry, 2> pair = {
      ProfileEntry{section, std::string(pairedKey), std::move(pairedValue), EntryValueKind::Text},
      ProfileEntry{section, std::string(portKey), FormatUnsigned(port), EntryValueKind::Text}};
  for (std::string& line : ProfileFromEntries(fileName, pair).errors) {
    refusals.push_back(std::move(line));
  }
  return std::nullopt;
}

}  // namespace

ProfileResult TickedGroupsProfile(const ConfigDialog& dialog, const ControlChoices& choices,
                                  std::string_view fileName) {
  ProfileResult result;
  Profile& profile = result.profile;
  std::vector<std::string> portRefusals;

  if (Ticked(dialog.selectDeviceId)) profile.deviceId = dialog.deviceId;
  if (Ticked(dialog.selectAddrPort)) {
    const auto port = ProfilePort(fileName, "server_ip", AddressText(choices.serverIp),
                                  "server_port", dialog.serverPort, portRefusals);
    if (port) profile.server = ServerAddress{choices.serverIp, *port};
  }
  if (Ticked(dialog.selectInterval)) {
    profile.dataInterval = DataInterval{dialog.dataInterval, dialog.startTime};
  }
  if (Ticked(dialog.selectApn)) profile.apn = dialog.apn;
  if (Ticked(dialog.selectGprsLogin)) {
    profile.gprsLogin = GprsLogin{dialog.gprsUser, dialog.gprsPassword};
  }
  if (Ticked(dialog.selectTimeZone)) profile.timeZone = dialog.timeZone;
  if (Ticked(dialog.selectProtocol)) {
    profile.protocol = choices.tcp ? TransmitProtocol::Tcp : TransmitProtocol::Udp;
  }
  if (Ticked(dialog.selectPassword)) profile.devicePassword = dialog.devicePassword;
  const std::array<const std::string*, AUTH_NUMBER_SLOTS> authNumbers = {
      &dialog.authNumber1, &dialog.authNumber2, &dialog.authNumber3};
  const std::array<int, AUTH_NUMBER_SLOTS> authTicks = {dialog.selectAuth1, dialog.selectAuth2,
                                                        dialog.selectAuth3};
  for (std::size_t slot = 0; slot < AUTH_NUMBER_SLOTS; ++slot) {
    if (Ticked(authTicks[slot])) profile.authNumbers[slot] = *authNumbers[slot];
  }
  if (Ticked(dialog.selectDns)) {
    const auto port =
        ProfilePort(fileName, "dns_name", dialog.dnsName, "dns_port", dialog.dnsPort, portRefusals);
    if (port) profile.dns = DnsServer{dialog.dnsName, *port};
  }

  // The DNS pair comes last in a file, so its refusals stay in the file's order.
  result.errors = ProfileRuleBreaks(fileName, profile);
  result.errors.insert(result.errors.end(), portRefusals.begin(), portRefusals.end());
  if (!result.Ok()) profile = Profile{};
  return result;
}

std::vector<ControlId> PutIntoFields(const Profile& profile, ConfigDialog& dialog) {
  std::vector<ControlId> set(GROUP_TICKS.begin(), GROUP_TICKS.end());
  const auto fill = [&set](auto& field, const auto& value, std::initializer_list<ControlId> ids) {
    field = value;
    set.insert(set.end(), ids);
  };

  dialog.selectDeviceId = Tick(profile.deviceId.has_value());
  if (profile.deviceId) fill(dialog.deviceId, *profile.deviceId, {IDC_EDIT_DEVICE_ID});

  dialog.selectAddrPort = Tick(profile.server.has_value());
  if (profile.server) {
    fill(dialog.serverPort, std::uint32_t{profile.server->port}, {IDC_EDIT_SERVER_PORT});
  }

  dialog.selectInterval = Tick(profile.dataInterval.has_value());
  if (profile.dataInterval) {
    fill(dialog.dataInterval, profile.dataInterval->minutes, {IDC_EDIT_INTERVAL});
    fill(dialog.startTime, profile.dataInterval->startTime, {IDC_EDIT_START_TIME});
  }

  dialog.selectMonitorMode = 0;

  dialog.selectApn = Tick(profile.apn.has_value());
  if (profile.apn) fill(dialog.apn, *profile.apn, {IDC_EDIT_APN});

  dialog.selectGprsLogin = Tick(profile.gprsLogin.has_value());
  if (profile.gprsLogin) {
    fill(dialog.gprsUser, profile.gprsLogin->user, {IDC_EDIT_GPRS_USER});
    fill(dialog.gprsPassword, profile.gprsLogin->password, {IDC_EDIT_GPRS_PASS});
  }

  dialog.selectTimeZone = Tick(profile.timeZone.has_value());
  if (profile.timeZone) fill(dialog.timeZone, *profile.timeZone, {IDC_EDIT_TIMEZONE});

  dialog.selectProtocol = Tick(profile.protocol.has_value());

  dialog.selectPassword = Tick(profile.devicePassword.has_value());
  if (profile.devicePassword) {
    fill(dialog.devicePassword, *profile.devicePassword, {IDC_EDIT_DEVICE_PASSWORD});
  }

  const std::array<std::string*, AUTH_NUMBER_SLOTS> authNumbers = {
      &dialog.authNumber1, &dialog.authNumber2, &dialog.authNumber3};
  const std::array<int*, AUTH_NUMBER_SLOTS> authTicks = {&dialog.selectAuth1, &dialog.selectAuth2,
                                                         &dialog.selectAuth3};
  constexpr std::array<ControlId, AUTH_NUMBER_SLOTS> AUTH_EDITS = {IDC_EDIT_AUTH1, IDC_EDIT_AUTH2,
                                                                   IDC_EDIT_AUTH3};
  for (std::size_t slot = 0; slot < AUTH_NUMBER_SLOTS; ++slot) {
    const auto& number = profile.authNumbers[slot];
    *authTicks[slot] = Tick(number.has_value());
    if (number) fill(*authNumbers[slot], *number, {AUTH_EDITS[slot]});
  }

  dialog.selectDns = Tick(profile.dns.has_value());
  if (profile.dns) {
    fill(dialog.dnsName, profile.dns->name, {IDC_EDIT_DNS});
    fill(dialog.dnsPort, std::uint32_t{profile.dns->port}, {IDC_EDIT_DNS_PORT});
  }
  return set;
}

}  // namespace corvel
