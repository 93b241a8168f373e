// The settings groups, each written once: one row per group of the configuration window, in the
// order "Set All Select" sends them. A row says everything the profile side knows of its group:
// its keys in a profile file, its step name in a report, its command code, whether a profile
// holds it, how its keys are read by its rules and written back, and its frame. The profile
// rules, the profile's steps, the help texts' key lists and the window's settings files go
// through the rows; the window's own controls for a group are a table of the window's
// (app/group_controls.h).
//
// Adding a group takes:
//   - its value in SettingsGroup and its member in Profile (profile/profile.h), with the ranges
//     of its numbers;
//   - its row here (settings_groups.cpp), at its place in the batch;
//   - its command code, its line in the command table and its encoder (protocol/commands.h);
//   - in the window (app/): its controls' ids, its layout in the dialog template, its row of
//     controls (group_controls.cpp), its value members and their place in DoDataExchange, its
//     "Set" handler.
// Static checks beside each table name a row that is missing or out of place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profile/profile.h"
#include "protocol/frame.h"

namespace corvel {

class GroupReader;
class GroupWriter;

// How a key's text is read: a number, an address or a word may have blanks and tabs around it
// and its reader refuses any other character that does not belong; any other text is taken byte
// for byte and may hold no control character.
enum class KeyText : std::uint8_t { Bytes, Form };

struct ProfileKey {
  std::string_view name;  // empty: no key
  KeyText text = KeyText::Bytes;
};

struct SettingsGroupRow {
  SettingsGroup group;
  // Its keys in a profile, both or none given for a pair; none for a group no profile holds.
  std::array<ProfileKey, 2> keys;
  std::string_view stepName;  // as a provisioning report names it
  std::uint8_t code;          // of its command and its reply
  // The profile holds the group.
  bool (*held)(const Profile& profile);
  // Its keys, known to be there (both of a pair), read by its rules into the profile; a value
  // the rules refuse leaves the group out and is told through the reader.
  void (*read)(GroupReader& keys, Profile& profile);
  // Its keys and values as a file holds them; only for a group the profile holds.
  void (*write)(const Profile& profile, GroupWriter& keys);
  // Its frame; only for a group the profile holds, whose values the rules accept.
  std::optional<CommandFrame> (*encode)(const Profile& profile);
};

// One row per group, in the order of SettingsGroup, which is the batch's.
extern const std::array<SettingsGroupRow, SETTINGS_GROUP_COUNT> SETTINGS_GROUPS;

inline const SettingsGroupRow& RowOf(SettingsGroup group) {
  return SETTINGS_GROUPS[static_cast<std::size_t>(group)];
}

// Every key of every group, in the order a profile file holds them.
inline constexpr std::size_t PROFILE_KEY_COUNT = 16;
extern const std::array<std::string_view, PROFILE_KEY_COUNT> PROFILE_KEYS;
// The same, comma separated, as messages and help texts list them.
std::string ProfileKeyList();

// The key's row and place in it; null for a key no group has.
struct KeyPlace {
  const SettingsGroupRow* row = nullptr;
  std::size_t index = 0;
};
KeyPlace FindProfileKey(std::string_view key);

}  // namespace corvel
