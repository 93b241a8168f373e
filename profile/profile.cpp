#include "profile/profile.h"

#include <algorithm>

namespace corvel {

bool HasGroup(const Profile& profile, SettingsGroup group) {
  switch (group) {
    case SettingsGroup::DeviceId:
      return profile.deviceId.has_value();
    case SettingsGroup::AddrPort:
      return profile.server.has_value();
    case SettingsGroup::Interval:
      return profile.dataInterval.has_value();
    case SettingsGroup::MonitorMode:
      return false;
    case SettingsGroup::Apn:
      return profile.apn.has_value();
    case SettingsGroup::GprsLogin:
      return profile.gprsLogin.has_value();
    case SettingsGroup::TimeZone:
      return profile.timeZone.has_value();
    case SettingsGroup::Protocol:
      return profile.protocol.has_value();
    case SettingsGroup::Password:
      return profile.devicePassword.has_value();
    case SettingsGroup::Auth1:
    case SettingsGroup::Auth2:
    case SettingsGroup::Auth3:
      return profile.authNumbers[AuthSlot(group)].has_value();
    case SettingsGroup::Dns:
      return profile.dns.has_value();
  }
  return false;
}

std::string ProfileKeyList() {
  std::string list;
  for (const std::string_view key : PROFILE_KEYS) {
    if (!list.empty()) list += ", ";
    list += key;
  }
  return list;
}

bool NamesAnyGroup(const Profile& profile) {
  return std::any_of(SETTINGS_GROUPS.begin(), SETTINGS_GROUPS.end(),
                     [&](const SettingsGroupRow& row) { return HasGroup(profile, row.group); });
}

}  // namespace corvel
