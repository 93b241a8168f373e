// The settings groups, written once: one row per group of the configuration window, in the
// order "Set All Select" sends them. The window's batch and its check boxes, the settings-file
// mapping, the profile rules and the profile's steps all go through this table.
//
// Adding a group takes:
//   - its value in SettingsGroup and its row in SETTINGS_GROUPS, at its place in the batch
//     (its keys, step name, code, "Set" button, check box and edit controls);
//   - its payload encoder (protocol/commands.h) and the rule for its reply
//     (exchange/exchange_engine.cpp);
//   - its member in Profile (profile/profile.h) and its rule (profile/profile_rules.cpp);
//   - in the window (app/): its controls in the dialog template, its fields and their place in
//     DoDataExchange, its "Set" handler and the button's line in OnClicked;
//   - a case in each switch over SettingsGroup, which the compiler names (-Wswitch).
// The batch, the check boxes, the profile's keys, the pairs among them and the steps follow
// from the row.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "profile/control_ids.h"
#include "protocol/commands.h"

namespace corvel {

// In batch order.
enum class SettingsGroup : std::uint8_t {
  DeviceId,
  AddrPort,
  Interval,
  MonitorMode,
  Apn,
  GprsLogin,
  TimeZone,
  Protocol,
  Password,
  Auth1,
  Auth2,
  Auth3,
  Dns,
};
inline constexpr std::size_t SETTINGS_GROUP_COUNT =
    static_cast<std::size_t>(SettingsGroup::Dns) + 1;  // the last + 1

struct SettingsGroupRow {
  SettingsGroup group;
  // Its keys in a profile, both or none given for a pair; none for a group no profile holds.
  std::array<std::string_view, 2> keys;
  std::string_view stepName;       // as a provisioning report names it
  std::uint8_t code;               // of its command and its reply
  ControlId button;                // its "Set" button; the batch runs the group as a click on it
  ControlId checkBox;              // ticked: the batch sends it
  std::array<ControlId, 2> edits;  // the controls its values are typed into; IDC_STATIC for none
};

// clang-format off
inline constexpr std::array<SettingsGroupRow, SETTINGS_GROUP_COUNT> SETTINGS_GROUPS = {{
    {SettingsGroup::DeviceId,    {{"device_id", ""}},               "device_id",       CMD_DEVICE_ID,       IDC_BTN_SET_DEVICE_ID,    IDC_CHK_DEVICE_ID,    {{IDC_EDIT_DEVICE_ID, IDC_STATIC}}},
    {SettingsGroup::AddrPort,    {{"server_ip", "server_port"}},    "server_address",  CMD_SERVER_ADDR,     IDC_BTN_SET_ADDR_PORT,    IDC_CHK_ADDR_PORT,    {{IDC_EDIT_SERVER_PORT, IDC_STATIC}}},
    {SettingsGroup::Interval,    {{"data_interval", "start_time"}}, "data_interval",   CMD_DATA_INTERVAL,   IDC_BTN_SET_INTERVAL,     IDC_CHK_INTERVAL,     {{IDC_EDIT_INTERVAL, IDC_EDIT_START_TIME}}},
    {SettingsGroup::MonitorMode, {{"", ""}},                        "monitor_mode",    CMD_MONITOR_MODE,    IDC_BTN_SET_MONITOR_MODE, IDC_CHK_MONITOR_MODE, {{IDC_STATIC, IDC_STATIC}}},
    {SettingsGroup::Apn,         {{"apn", ""}},                     "apn",             CMD_APN,             IDC_BTN_SET_APN,          IDC_CHK_APN,          {{IDC_EDIT_APN, IDC_STATIC}}},
    {SettingsGroup::GprsLogin,   {{"gprs_user", "gprs_password"}},  "gprs_login",      CMD_GPRS_LOGIN,      IDC_BTN_SET_GPRS_LOGIN,   IDC_CHK_GPRS_LOGIN,   {{IDC_EDIT_GPRS_USER, IDC_EDIT_GPRS_PASS}}},
    {SettingsGroup::TimeZone,    {{"time_zone", ""}},               "time_zone",       CMD_TIME_ZONE,       IDC_BTN_SET_TIMEZONE,     IDC_CHK_TIMEZONE,     {{IDC_EDIT_TIMEZONE, IDC_STATIC}}},
    {SettingsGroup::Protocol,    {{"protocol", ""}},                "protocol",        CMD_PROTOCOL,        IDC_BTN_SET_PROTOCOL,     IDC_CHK_PROTOCOL,     {{IDC_STATIC, IDC_STATIC}}},
    {SettingsGroup::Password,    {{"device_password", ""}},         "device_password", CMD_DEVICE_PASSWORD, IDC_BTN_SET_PASSWORD,     IDC_CHK_PASSWORD,     {{IDC_EDIT_DEVICE_PASSWORD, IDC_STATIC}}},
    {SettingsGroup::Auth1,       {{"auth_number_1", ""}},           "auth_number_1",   CMD_AUTH_NUMBER,     IDC_BTN_SET_AUTH1,        IDC_CHK_AUTH1,        {{IDC_EDIT_AUTH1, IDC_STATIC}}},
    {SettingsGroup::Auth2,       {{"auth_number_2", ""}},           "auth_number_2",   CMD_AUTH_NUMBER,     IDC_BTN_SET_AUTH2,        IDC_CHK_AUTH2,        {{IDC_EDIT_AUTH2, IDC_STATIC}}},
    {SettingsGroup::Auth3,       {{"auth_number_3", ""}},           "auth_number_3",   CMD_AUTH_NUMBER,     IDC_BTN_SET_AUTH3,        IDC_CHK_AUTH3,        {{IDC_EDIT_AUTH3, IDC_STATIC}}},
    {SettingsGroup::Dns,         {{"dns_name", "dns_port"}},        "dns",             CMD_DNS,             IDC_BTN_SET_DNS,          IDC_CHK_DNS,          {{IDC_EDIT_DNS, IDC_EDIT_DNS_PORT}}},
}};
// clang-format on

constexpr bool RowsFollowTheEnum() {
  for (std::size_t i = 0; i < SETTINGS_GROUPS.size(); ++i) {
    if (static_cast<std::size_t>(SETTINGS_GROUPS[i].group) != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnum(), "one row per group, in the order of SettingsGroup");

constexpr const SettingsGroupRow& RowOf(SettingsGroup group) {
  return SETTINGS_GROUPS[static_cast<std::size_t>(group)];
}

// The slot of an authorised-number group, 0 to 2.
constexpr std::size_t AuthSlot(SettingsGroup group) {
  return static_cast<std::size_t>(group) - static_cast<std::size_t>(SettingsGroup::Auth1);
}

// Which groups are ticked: the window's thirteen check boxes as one value.
class SettingsGroupSet {
 public:
  bool Contains(SettingsGroup group) const { return bits.test(Index(group)); }
  void Set(SettingsGroup group, bool on) { bits.set(Index(group), on); }
  bool Empty() const { return bits.none(); }

 private:
  static std::size_t Index(SettingsGroup group) { return static_cast<std::size_t>(group); }
  std::bitset<SETTINGS_GROUP_COUNT> bits;
};

// The keys of every group, in the order a profile file holds them.
constexpr std::size_t ProfileKeyCount() {
  std::size_t count = 0;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    for (const std::string_view key : row.keys) count += key.empty() ? 0 : 1;
  }
  return count;
}

}  // namespace corvel
