// The window's controls of each settings group, one row per group in the order of SettingsGroup:
// its "Set" button and the handler a click (or the batch) runs, its check box, the controls its
// values are typed or chosen in, each with the name assistive technology reads, and how the
// group's values move between the window's fields and a profile (the settings files). What the
// group is beyond the window (keys, rules, frame) is its row in profile/settings_groups.h.
#pragma once

#include <array>
#include <string_view>

#include "app/control_ids.h"
#include "profile/profile.h"

namespace corvel {

class ConfigDialog;
struct WindowProfile;

struct NamedControl {
  ControlId id = IDC_STATIC;
  std::string_view name;
};

struct GroupControls {
  SettingsGroup group;
  NamedControl button;
  void (ConfigDialog::*onSet)();
  NamedControl checkBox;
  std::array<NamedControl, 2> values;  // IDC_STATIC for none
  // The group's values as the window holds them, into the profile being made.
  void (*toProfile)(const ConfigDialog& dialog, WindowProfile& made);
  // The values of a group the profile holds, into the window's fields. The IP control and the
  // protocol box, which hold no field, are the caller's.
  void (*toFields)(const Profile& profile, ConfigDialog& dialog);
};

// The buttons enabled only while a port is open, in the order the window disables them at start:
// every group's "Set" button (group_controls.cpp stops the build when one is missing or here
// twice), "Read Info" and "Set All Select".
inline constexpr std::array<ControlId, SETTINGS_GROUP_COUNT + 2> COMMAND_BUTTONS = {
    IDC_BTN_SET_DEVICE_ID, IDC_BTN_READ_INFO,      IDC_BTN_SET_ADDR_PORT,   IDC_BTN_SET_INTERVAL,
    IDC_BTN_SET_APN,       IDC_BTN_SET_GPRS_LOGIN, IDC_BTN_SET_TIMEZONE,    IDC_BTN_SET_PROTOCOL,
    IDC_BTN_SET_PASSWORD,  IDC_BTN_SET_AUTH1,      IDC_BTN_SET_AUTH2,       IDC_BTN_SET_AUTH3,
    IDC_BTN_SET_ALL,       IDC_BTN_SET_DNS,        IDC_BTN_SET_MONITOR_MODE};

const GroupControls& ControlsOf(SettingsGroup group);
// The group whose "Set" button is `id`, or null.
const GroupControls* GroupWithButton(ControlId id);
// The name of a group's control, or empty when `id` is none of them.
std::string_view GroupControlName(ControlId id);

}  // namespace corvel
