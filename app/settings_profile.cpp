/*
 * Both directions walk SETTINGS_GROUPS and leave the moving of values to each group's row of
 * controls. Saving gathers the ticked groups in one WindowProfile, where refused ports collect
 * beside the profile until both kinds of error are joined. Loading changes the dialog's fields and
 * ticks, not the controls, and returns the ids of those affected.
 */
#include "app/settings_profile.h"

#include <array>

#include "app/config_dialog.h"
#include "app/group_controls.h"
#include "profile/settings_groups.h"
#include "text/number_text.h"

namespace corvel {

std::optional<std::uint16_t> WindowProfile::Port(SettingsGroup group, std::string pairedValue,
                                                 std::uint32_t port) {
  // Checked before the cast, which would wrap 70000 to 4464.
  if (port <= PORT_RANGE.max) return static_cast<std::uint16_t>(port);
  const auto& keys = RowOf(group).keys;
  const std::string section(PROFILE_SECTION);
  const std::array<ProfileEntry, 2> pair = {
      ProfileEntry{section, std::string(keys[0].name), std::move(pairedValue),
                   EntryValueKind::Text},
      ProfileEntry{section, std::string(keys[1].name), FormatUnsigned(port), EntryValueKind::Text}};
  // Parsing the pair as a small profile is done for its error lines alone.
  for (std::string& line : ProfileFromEntries(fileName, pair).errors) {
    portRefusals.push_back(std::move(line));
  }
  return std::nullopt;
}

ProfileResult TickedGroupsProfile(const ConfigDialog& dialog, const ControlChoices& choices,
                                  std::string_view fileName) {
  WindowProfile made{choices, fileName, {}, {}};
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (dialog.selected.Contains(row.group)) ControlsOf(row.group).toProfile(dialog, made);
  }
  ProfileResult result;
  // The DNS pair comes last in a file, so its refusals stay in the file's order.
  result.errors = ProfileRuleBreaks(fileName, made.profile);
  // Joined before Ok() is asked, so a refused port counts as well.
  result.errors.insert(result.errors.end(), made.portRefusals.begin(), made.portRefusals.end());
  if (result.Ok()) result.profile = std::move(made.profile);
  return result;
}

std::vector<ControlId> PutIntoFields(const Profile& profile, ConfigDialog& dialog) {
  std::vector<ControlId> set;
  // Every check box is listed, since a group the profile lacks is unticked.
  for (const SettingsGroupRow& row : SETTINGS_GROUPS)
    set.push_back(ControlsOf(row.group).checkBox.id);
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    const bool held = row.held(profile);
    dialog.selected.Set(row.group, held);
    // An absent group keeps its field values.
    if (!held) continue;
    const GroupControls& controls = ControlsOf(row.group);
    controls.toFields(profile, dialog);
    for (const NamedControl& control : controls.values) {
      if (control.id != IDC_STATIC) set.push_back(control.id);
    }
  }
  return set;
}

}  // namespace corvel
