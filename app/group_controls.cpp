/*
 * Ties each settings group to its button, check box, value controls and handler, and to two
 * functions that carry its values between the dialog's fields and a profile. The rows of
 * GROUP_CONTROLS stand in the order of SettingsGroup, which lets ControlsOf index the table
 * directly, while GroupWithButton and GroupControlName search it by control id. Compile-time
 * checks guard what these lookups rely on: the row order, the required ids, and one place and one
 * name for each control. A new group therefore needs its enumerator, its row and its entry in
 * COMMAND_BUTTONS together.
 */
#include "app/group_controls.h"

#include <algorithm>

#include "app/config_dialog.h"
#include "app/settings_profile.h"
#include "text/number_text.h"

namespace corvel {
namespace {

// Fills the second value place of a group with one value control. Its id has to equal IDC_STATIC,
// which ForEachNamedControl skips; otherwise the repeated fillers would count as one control used
// many times and EachControlOnce would stop the build.
constexpr NamedControl NONE{};

// Stands in the table where a group has nothing to carry over, so that the row still holds a
// function to call and not a null pointer.
void NothingToProfile(const ConfigDialog&, WindowProfile&) {}

void NothingToFields(const Profile&, ConfigDialog&) {}

// The three authorised numbers: one field each, one slot each in a profile.
template <std::size_t slot, std::string ConfigDialog::*field>
void AuthNumberToProfile(const ConfigDialog& d, WindowProfile& made) {
  // Slot and field are template arguments, so each use becomes an ordinary function that fits the
  // table's function pointer. Slots count from 0: authNumber1 goes with slot 0 and authNumber3
  // with slot 2.
  made.profile.authNumbers[slot] = d.*field;
}

// Like the other toFields functions that read a value, this one dereferences it without a test.
// The caller must call it only for a group that the profile holds.
template <std::size_t slot, std::string ConfigDialog::*field>
void AuthNumberToFields(const Profile& p, ConfigDialog& d) {
  d.*field = *p.authNumbers[slot];
}

// clang-format off
constexpr std::array<GroupControls, SETTINGS_GROUP_COUNT> GROUP_CONTROLS = {{
    {
        .group = SettingsGroup::DeviceId,
        .button = {IDC_BTN_SET_DEVICE_ID, "Set device ID"},
        .onSet = &ConfigDialog::OnSetDeviceId,
        .checkBox = {IDC_CHK_DEVICE_ID, "Include device ID in Set All Select"},
        .values = {{{IDC_EDIT_DEVICE_ID, "Device ID"}, NONE}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) { made.profile.deviceId = d.deviceId; },
        .toFields = [](const Profile& p, ConfigDialog& d) { d.deviceId = *p.deviceId; },
    },
    {
        .group = SettingsGroup::AddrPort,
        .button = {IDC_BTN_SET_ADDR_PORT, "Set server address and port"},
        .onSet = &ConfigDialog::OnSetAddrPort,
        .checkBox = {IDC_CHK_ADDR_PORT, "Include server address and port in Set All Select"},
        .values = {{{IDC_IPADDR_SERVER, "Server IP address"}, {IDC_EDIT_SERVER_PORT, "Server port"}}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) {
          // The address comes from the choices in made and not from a dialog field, just as on the
          // way back toFields sets the port alone.
          const Ipv4Octets ip = made.choices.serverIp;
          // Address and port are stored together or not at all: when Port yields no value,
          // profile.server is left untouched.
          if (const auto port = made.Port(SettingsGroup::AddrPort, FormatIpv4(ip), d.serverPort)) {
            made.profile.server = ServerAddress{ip, *port};
          }
        },
        // The address goes into the IP control.
        .toFields = [](const Profile& p, ConfigDialog& d) { d.serverPort = p.server->port; },
    },
    {
        .group = SettingsGroup::Interval,
        .button = {IDC_BTN_SET_INTERVAL, "Set data interval"},
        .onSet = &ConfigDialog::OnSetDataInterval,
        .checkBox = {IDC_CHK_INTERVAL, "Include data interval in Set All Select"},
        .values = {{{IDC_EDIT_INTERVAL, "Data interval (minutes)"}, {IDC_EDIT_START_TIME, "Start time (minutes)"}}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) {
          made.profile.dataInterval = DataInterval{d.dataInterval, d.startTime};
        },
        .toFields = [](const Profile& p, ConfigDialog& d) {
          d.dataInterval = p.dataInterval->minutes;
          d.startTime = p.dataInterval->startTime;
        },
    },
    {
        // Hidden for the window's whole life; no profile holds it.
        .group = SettingsGroup::MonitorMode,
        .button = {IDC_BTN_SET_MONITOR_MODE, "Set monitor mode"},
        .onSet = &ConfigDialog::OnSetMonitorMode,
        .checkBox = {IDC_CHK_MONITOR_MODE, "Include monitor mode in Set All Select"},
        .values = {{{IDC_COMBO_MONITOR_MODE, "Monitor mode"}, NONE}},
        .toProfile = NothingToProfile,
        .toFields = NothingToFields,
    },
    {
        .group = SettingsGroup::Apn,
        .button = {IDC_BTN_SET_APN, "Set APN"},
        .onSet = &ConfigDialog::OnSetApn,
        .checkBox = {IDC_CHK_APN, "Include APN in Set All Select"},
        .values = {{{IDC_EDIT_APN, "APN"}, NONE}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) { made.profile.apn = d.apn; },
        .toFields = [](const Profile& p, ConfigDialog& d) { d.apn = *p.apn; },
    },
    {
        .group = SettingsGroup::GprsLogin,
        .button = {IDC_BTN_SET_GPRS_LOGIN, "Set GPRS login"},
        .onSet = &ConfigDialog::OnSetGprsLogin,
        .checkBox = {IDC_CHK_GPRS_LOGIN, "Include GPRS login in Set All Select"},
        .values = {{{IDC_EDIT_GPRS_USER, "GPRS user name"}, {IDC_EDIT_GPRS_PASS, "GPRS password"}}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) {
          made.profile.gprsLogin = GprsLogin{d.gprsUser, d.gprsPassword};
        },
        .toFields = [](const Profile& p, ConfigDialog& d) {
          d.gprsUser = p.gprsLogin->user;
          d.gprsPassword = p.gprsLogin->password;
        },
    },
    {
        .group = SettingsGroup::TimeZone,
        .button = {IDC_BTN_SET_TIMEZONE, "Set time zone"},
        .onSet = &ConfigDialog::OnSetTimeZone,
        .checkBox = {IDC_CHK_TIMEZONE, "Include time zone in Set All Select"},
        .values = {{{IDC_EDIT_TIMEZONE, "Time zone (hours)"}, NONE}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) { made.profile.timeZone = d.timeZone; },
        .toFields = [](const Profile& p, ConfigDialog& d) { d.timeZone = *p.timeZone; },
    },
    {
        .group = SettingsGroup::Protocol,
        .button = {IDC_BTN_SET_PROTOCOL, "Set transmit protocol"},
        .onSet = &ConfigDialog::OnSetProtocol,
        .checkBox = {IDC_CHK_PROTOCOL, "Include transmit protocol in Set All Select"},
        .values = {{{IDC_COMBO_PROTOCOL, "Transmit protocol"}, NONE}},
        .toProfile = [](const ConfigDialog&, WindowProfile& made) {
          // The choice is a plain yes or no for TCP, so whatever is not TCP is stored as Udp.
          made.profile.protocol = made.choices.tcp ? TransmitProtocol::Tcp : TransmitProtocol::Udp;
        },
        // The protocol box holds it.
        .toFields = NothingToFields,
    },
    {
        .group = SettingsGroup::Password,
        .button = {IDC_BTN_SET_PASSWORD, "Set device password"},
        .onSet = &ConfigDialog::OnSetDevicePassword,
        .checkBox = {IDC_CHK_PASSWORD, "Include device password in Set All Select"},
        .values = {{{IDC_EDIT_DEVICE_PASSWORD, "Device password"}, NONE}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) { made.profile.devicePassword = d.devicePassword; },
        .toFields = [](const Profile& p, ConfigDialog& d) { d.devicePassword = *p.devicePassword; },
    },
    {
        .group = SettingsGroup::Auth1,
        .button = {IDC_BTN_SET_AUTH1, "Set authorized number 1"},
        .onSet = &ConfigDialog::OnSetAuthNumber1,
        .checkBox = {IDC_CHK_AUTH1, "Include authorized number 1 in Set All Select"},
        .values = {{{IDC_EDIT_AUTH1, "Authorized number 1"}, NONE}},
        .toProfile = AuthNumberToProfile<0, &ConfigDialog::authNumber1>,
        .toFields = AuthNumberToFields<0, &ConfigDialog::authNumber1>,
    },
    {
        .group = SettingsGroup::Auth2,
        .button = {IDC_BTN_SET_AUTH2, "Set authorized number 2"},
        .onSet = &ConfigDialog::OnSetAuthNumber2,
        .checkBox = {IDC_CHK_AUTH2, "Include authorized number 2 in Set All Select"},
        .values = {{{IDC_EDIT_AUTH2, "Authorized number 2"}, NONE}},
        .toProfile = AuthNumberToProfile<1, &ConfigDialog::authNumber2>,
        .toFields = AuthNumberToFields<1, &ConfigDialog::authNumber2>,
    },
    {
        .group = SettingsGroup::Auth3,
        .button = {IDC_BTN_SET_AUTH3, "Set authorized number 3"},
        .onSet = &ConfigDialog::OnSetAuthNumber3,
        .checkBox = {IDC_CHK_AUTH3, "Include authorized number 3 in Set All Select"},
        .values = {{{IDC_EDIT_AUTH3, "Authorized number 3"}, NONE}},
        .toProfile = AuthNumberToProfile<2, &ConfigDialog::authNumber3>,
        .toFields = AuthNumberToFields<2, &ConfigDialog::authNumber3>,
    },
    {
        .group = SettingsGroup::Dns,
        .button = {IDC_BTN_SET_DNS, "Set DNS and port"},
        .onSet = &ConfigDialog::OnSetDns,
        .checkBox = {IDC_CHK_DNS, "Include DNS and port in Set All Select"},
        .values = {{{IDC_EDIT_DNS, "DNS name"}, {IDC_EDIT_DNS_PORT, "DNS port"}}},
        .toProfile = [](const ConfigDialog& d, WindowProfile& made) {
          // The same rule as for the server address: without a port value the name is not stored
          // either, and profile.dns stays as it was.
          if (const auto port = made.Port(SettingsGroup::Dns, d.dnsName, d.dnsPort)) {
            made.profile.dns = DnsServer{d.dnsName, *port};
          }
        },
        .toFields = [](const Profile& p, ConfigDialog& d) {
          d.dnsName = p.dns->name;
          d.dnsPort = p.dns->port;
        },
    },
}};
// clang-format on

// A group added to SettingsGroup without its row of controls leaves a row of zeros, or the rows
// out of step with the groups: both stop the build here. (Its functions are left to the tests: a
// sanitizer build cannot compare their addresses at compile time.)
constexpr bool EveryGroupHasItsControls() {
  for (std::size_t i = 0; i < GROUP_CONTROLS.size(); ++i) {
    const GroupControls& row = GROUP_CONTROLS[i];
    // ControlsOf relies on this equality. Apn, for example, has the value 4 and must be the fifth
    // row; if its row changed places with GprsLogin's, index 4 would hold a group of value 5 and
    // the build would stop.
    if (static_cast<std::size_t>(row.group) != i) return false;
    // Only the first value control is required. The second is left out of the test because it may
    // rightly be NONE.
    if (row.button.id == 0 || row.checkBox.id == 0 || row.values[0].id == 0) return false;
  }
  return true;
}
static_assert(EveryGroupHasItsControls(), "one whole row per group, in the order of SettingsGroup");

// A group's "Set" button left out of COMMAND_BUTTONS would stay enabled with the port closed.
constexpr bool EverySetButtonIsACommandButtonOnce() {
  for (const GroupControls& row : GROUP_CONTROLS) {
    int seen = 0;
    // Counts instead of stopping at the first match, so that a button listed twice is refused as
    // well as one that is missing.
    for (const ControlId id : COMMAND_BUTTONS) seen += id == row.button.id ? 1 : 0;
    if (seen != 1) return false;
  }
  return true;
}
static_assert(EverySetButtonIsACommandButtonOnce(),
              "every group's Set button is in COMMAND_BUTTONS exactly once");

// Visits every real control of every group: the button, the check box, then the values. It is
// constexpr and takes any callable, so the same walk serves the compile-time check and the lookup
// at run time.
template <typename Visit>
constexpr void ForEachNamedControl(Visit visit) {
  for (const GroupControls& row : GROUP_CONTROLS) {
    visit(row.button);
    visit(row.checkBox);
    for (const NamedControl& value : row.values) {
      if (value.id != IDC_STATIC) visit(value);
    }
  }
}

constexpr bool EachControlOnce() {
  bool once = true;
  // Compares each control with the whole list, itself included, so a count of 1 means unique. With
  // 13 groups, 4 of them with two value controls, that is 13 * 3 + 4 = 43 controls, and 43 * 43 =
  // 1849 comparisons, all at compile time. An id put in two groups would count 2 and fail.
  ForEachNamedControl([&](const NamedControl& a) {
    int seen = 0;
    ForEachNamedControl([&](const NamedControl& b) { seen += a.id == b.id ? 1 : 0; });
    once = once && seen == 1 && !a.name.empty();
  });
  return once;
}
static_assert(EachControlOnce(), "a control belongs to one group, once, and has a name");

}  // namespace

// Indexes without a bounds test, so group must be one of the enumerators that have a row; a number
// cast from elsewhere has to be checked first.
const GroupControls& ControlsOf(SettingsGroup group) {
  return GROUP_CONTROLS[static_cast<std::size_t>(group)];
}

// Gives nullptr for a button that belongs to no group, such as IDC_BTN_SET_ALL or
// IDC_BTN_OPEN_COM, so the result must be tested before use.
const GroupControls* GroupWithButton(ControlId id) {
  const auto it = std::find_if(GROUP_CONTROLS.begin(), GROUP_CONTROLS.end(),
                               [id](const GroupControls& row) { return row.button.id == id; });
  return it == GROUP_CONTROLS.end() ? nullptr : &*it;
}

// The walk has no early exit, but EachControlOnce ensures that at most one control matches, so a
// later visit cannot replace the name. An id outside the groups, IDC_STATIC included, gives an
// empty view.
std::string_view GroupControlName(ControlId id) {
  std::string_view name;
  ForEachNamedControl([&](const NamedControl& control) {
    if (control.id == id) name = control.name;
  });
  return name;
}

}  // namespace corvel
