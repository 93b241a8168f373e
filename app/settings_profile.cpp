#include "app/settings_profile.h"

#include <array>
#include <cstdint>
#include <string>

#include "app/config_dialog.h"
#include "text/number_text.h"

namespace corvel {
namespace {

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

template <typename Dialog>
auto& AuthNumberOf(Dialog& d, SettingsGroup group) {
  return group == SettingsGroup::Auth1   ? d.authNumber1
         : group == SettingsGroup::Auth2 ? d.authNumber2
                                         : d.authNumber3;
}

// One ticked group's values into the profile.
void PutIntoProfile(const ConfigDialog& d, SettingsGroup group, const ControlChoices& choices,
                    std::string_view fileName, Profile& profile,
                    std::vector<std::string>& portRefusals) {
  const auto [key, secondKey] = RowOf(group).keys;
  switch (group) {
    case SettingsGroup::DeviceId:
      profile.deviceId = d.deviceId;
      return;
    case SettingsGroup::AddrPort:
      if (const auto port = ProfilePort(fileName, key, FormatIpv4(choices.serverIp), secondKey,
                                        d.serverPort, portRefusals)) {
        profile.server = ServerAddress{choices.serverIp, *port};
      }
      return;
    case SettingsGroup::Interval:
      profile.dataInterval = DataInterval{d.dataInterval, d.startTime};
      return;
    case SettingsGroup::MonitorMode:
      return;  // no profile holds it
    case SettingsGroup::Apn:
      profile.apn = d.apn;
      return;
    case SettingsGroup::GprsLogin:
      profile.gprsLogin = GprsLogin{d.gprsUser, d.gprsPassword};
      return;
    case SettingsGroup::TimeZone:
      profile.timeZone = d.timeZone;
      return;
    case SettingsGroup::Protocol:
      profile.protocol = choices.tcp ? TransmitProtocol::Tcp : TransmitProtocol::Udp;
      return;
    case SettingsGroup::Password:
      profile.devicePassword = d.devicePassword;
      return;
    case SettingsGroup::Auth1:
    case SettingsGroup::Auth2:
    case SettingsGroup::Auth3:
      profile.authNumbers[AuthSlot(group)] = AuthNumberOf(d, group);
      return;
    case SettingsGroup::Dns:
      if (const auto port =
              ProfilePort(fileName, key, d.dnsName, secondKey, d.dnsPort, portRefusals)) {
        profile.dns = DnsServer{d.dnsName, *port};
      }
      return;
  }
}

// A group the profile holds into the dialog's fields.
void PutIntoFields(const Profile& profile, SettingsGroup group, ConfigDialog& d) {
  switch (group) {
    case SettingsGroup::DeviceId:
      d.deviceId = *profile.deviceId;
      return;
    case SettingsGroup::AddrPort:
      d.serverPort = profile.server->port;  // the address goes into the IP control
      return;
    case SettingsGroup::Interval:
      d.dataInterval = profile.dataInterval->minutes;
      d.startTime = profile.dataInterval->startTime;
      return;
    case SettingsGroup::MonitorMode:
      return;
    case SettingsGroup::Apn:
      d.apn = *profile.apn;
      return;
    case SettingsGroup::GprsLogin:
      d.gprsUser = profile.gprsLogin->user;
      d.gprsPassword = profile.gprsLogin->password;
      return;
    case SettingsGroup::TimeZone:
      d.timeZone = *profile.timeZone;
      return;
    case SettingsGroup::Protocol:
      return;  // the protocol box holds it
    case SettingsGroup::Password:
      d.devicePassword = *profile.devicePassword;
      return;
    case SettingsGroup::Auth1:
    case SettingsGroup::Auth2:
    case SettingsGroup::Auth3:
      AuthNumberOf(d, group) = *profile.authNumbers[AuthSlot(group)];
      return;
    case SettingsGroup::Dns:
      d.dnsName = profile.dns->name;
      d.dnsPort = profile.dns->port;
      return;
  }
}

}  // namespace

ProfileResult TickedGroupsProfile(const ConfigDialog& dialog, const ControlChoices& choices,
                                  std::string_view fileName) {
  ProfileResult result;
  std::vector<std::string> portRefusals;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (dialog.selected.Contains(row.group)) {
      PutIntoProfile(dialog, row.group, choices, fileName, result.profile, portRefusals);
    }
  }
  // The DNS pair comes last in a file, so its refusals stay in the file's order.
  result.errors = ProfileRuleBreaks(fileName, result.profile);
  result.errors.insert(result.errors.end(), portRefusals.begin(), portRefusals.end());
  if (!result.Ok()) result.profile = Profile{};
  return result;
}

std::vector<ControlId> PutIntoFields(const Profile& profile, ConfigDialog& dialog) {
  std::vector<ControlId> set;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) set.push_back(row.checkBox);
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    const bool held = HasGroup(profile, row.group);
    dialog.selected.Set(row.group, held);
    if (!held) continue;
    PutIntoFields(profile, row.group, dialog);
    for (const ControlId id : row.edits) {
      if (id != IDC_STATIC) set.push_back(id);
    }
  }
  return set;
}

}  // namespace corvel
