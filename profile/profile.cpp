/*
 * Tells which groups a profile holds by asking the groups table: each row's held decides what
 * being present means, for one group or for any.
 */
#include "profile/profile.h"

#include <algorithm>

#include "profile/settings_groups.h"

namespace corvel {

bool HasGroup(const Profile& profile, SettingsGroup group) {
  return RowOf(group).held(profile);
}

bool NamesAnyGroup(const Profile& profile) {
  return std::any_of(SETTINGS_GROUPS.begin(), SETTINGS_GROUPS.end(),
                     [&](const SettingsGroupRow& row) { return row.held(profile); });
}

}  // namespace corvel
