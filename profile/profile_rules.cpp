/*
 * Turns key/value entries into a Profile and back by walking the groups table, whose rows hold the
 * functions for each group. Reading first sorts the entries into keys present and values usable,
 * then lets each row whose keys are all there fill its part of the profile; refusals gather in one
 * result, and a single one empties the profile. Checking a profile made in code takes the same
 * path: it is written out as text, read back and compared.
 */
#include "profile/profile_rules.h"

#include <algorithm>

#include "profile/group_keys.h"
#include "profile/key_refusals.h"
#include "profile/settings_groups.h"

namespace corvel {
namespace {

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // The cast comes first because char may be signed: the Latin-1 byte 0xE9 would then be
    // negative and count as below 0x20. Bytes from 0x80 up pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

TrackerKeys SortEntries(std::span<const ProfileEntry> entries, KeyRefusals& refusals) {
  TrackerKeys keys;
  for (const ProfileEntry& entry : entries) {
    const std::string_view key = entry.key;
    const std::string hint =
        key.starts_with('#') ? " (a comment line starts with ';', not '#')" : std::string();
    if (entry.section != PROFILE_SECTION) {
      refusals.InSection(
          entry.section, key,
          "outside [tracker]; every setting belongs in the [tracker] section" + hint);
      continue;
    }
    const KeyPlace place = FindProfileKey(key);
    if (place.row == nullptr) {
      refusals.Key(key, "unknown key" + hint + "; the keys are " + ProfileKeyList());
      continue;
    }
    // The key counts as present before its value is judged: a server_ip given as a list is refused
    // for that alone, and KeysPresent does not also call it missing beside server_port.
    if (!keys.present.insert(key).second) {
      refusals.Key(key, "given twice");
      continue;
    }
    switch (entry.kind) {
      case EntryValueKind::Text:
        // A number, an address or a word has a reader that refuses what does not belong.
        if (place.row->keys[place.index].text == KeyText::Bytes &&
            HasControlCharacter(entry.value)) {
          refusals.Value(key, entry.value,
                         "must not hold control characters (tabs, line breaks and the like)");
        } else {
          keys.usable.emplace(key, entry.value);
        }
        break;
      case EntryValueKind::List:
        refusals.Key(key,
                     "is a list (a comma outside double quotes); put the whole value in double "
                     "quotes");
        break;
      case EntryValueKind::Typed:
        refusals.Key(key,
                     "is a typed value (@Variant, @ByteArray and the like), not text; a text "
                     "that starts with @ is written with @@");
        break;
      case EntryValueKind::OutsideLatin1:
        refusals.Key(key,
                     "holds a character outside Latin-1 (the file is read as UTF-8); the tracker "
                     "takes one byte a character");
        break;
    }
  }
  return keys;
}

// True when both keys of a pair are there, or the one key of a group; one of a pair without the
// other is refused.
bool KeysPresent(const SettingsGroupRow& row, const TrackerKeys& keys, KeyRefusals& refusals) {
  const std::string_view first = row.keys[0].name;
  const std::string_view second = row.keys[1].name;
  const bool hasFirst = keys.present.contains(first);
  if (second.empty()) return hasFirst;
  const bool hasSecond = keys.present.contains(second);
  if (hasFirst != hasSecond) {
    const std::string_view given = hasFirst ? first : second;
    const std::string_view missing = hasFirst ? second : first;
    refusals.Key(given, "comes only together with " + std::string(missing) + ", which is missing");
  }
  return hasFirst && hasSecond;
}

}  // namespace

ProfileResult ProfileFromEntries(std::string_view fileName, std::span<const ProfileEntry> entries) {
  ProfileResult result;
  KeyRefusals refusals(fileName, result.errors);
  const TrackerKeys keys = SortEntries(entries, refusals);
  // Pairs are checked only now, when the entries have all been sorted, so the order of keys in the
  // file does not matter. The row without keys is passed over.
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (row.keys[0].name.empty() || !KeysPresent(row, keys, refusals)) continue;
    GroupReader reader(row, keys, refusals);
    row.read(reader, result.profile);
  }
  refusals.Finish();
  // Other rows may have filled their groups although one was refused; a half-read profile must not
  // leave here.
  if (!result.Ok()) result.profile = Profile{};
  return result;
}

std::vector<std::pair<std::string, std::string>> ProfileKeyValues(const Profile& profile) {
  KeyValues out;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    // A row's write dereferences the group's optional, so held must be asked first.
    if (!row.held(profile)) continue;
    GroupWriter writer(row, out);
    row.write(profile, writer);
  }
  return out;
}

std::vector<std::string> ProfileRuleBreaks(std::string_view fileName, const Profile& profile) {
  const auto keyValues = ProfileKeyValues(profile);
  std::vector<ProfileEntry> entries;
  for (const auto& [key, value] : keyValues) {
    entries.push_back({std::string(PROFILE_SECTION), key, value, EntryValueKind::Text});
  }
  ProfileResult read = ProfileFromEntries(fileName, entries);
  if (!read.Ok()) return std::move(read.errors);
  // An empty profile gives no entries, so it reads back equal and breaks no rule.
  if (read.profile == profile) return {};
  // Only a value that no text of ours reads back exactly lands here.
  const auto readBack = ProfileKeyValues(read.profile);
  // This form of mismatch stops at the end of the shorter list. The first of the profile's own
  // pairs that differs names the key; when none does although the profiles are unequal, the
  // message says "profile" instead.
  const auto differs =
      std::mismatch(keyValues.begin(), keyValues.end(), readBack.begin(), readBack.end());
  const std::string key = differs.first != keyValues.end() ? differs.first->first : "profile";
  return {std::string(fileName) + ": [tracker] " + key + ": does not read back as the same value"};
}

}  // namespace corvel
