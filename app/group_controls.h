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

const GroupControls& ControlsOf(SettingsGroup group);
// The group whose "Set" button is `id`, or null.
const GroupControls* GroupWithButton(ControlId id);
// The name of a group's control, or empty when `id` is none of them.
std::string_view GroupControlName(ControlId id);

}  // namespace corvel
