// The profile rules: a file's key/value entries become a Profile, or the refusals that say which
// key broke which rule. Each group's keys and rules are its row of the groups table
// (profile/settings_groups.h); they are the window's, so a profile sends exactly what the window
// would send with the same values. The two keys of a pair come together or not at all.
//
// Numbers go through the window's number readers (blanks and tabs around allowed), and their
// text may be no longer than the readers look at. The address and the protocol word may have
// blanks and tabs around them too; every other text is taken byte for byte and may hold no
// control character: a tab or line break in a value is a slip, and a zero byte would cut the
// value short on the tracker. Every key belongs in [tracker]; an unknown key is refused, since a
// misspelt key would otherwise skip its setting without a word. A profile that names no group
// is accepted here: the window may save one, and the command line decides what it needs.
//
// Messages name the file, the key and the rule, and show the value, except for password keys
// and keys that are not known (a misspelt password key is still a password).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profile/profile.h"
#include "profile/refusal_list.h"

namespace corvel {

enum class EntryValueKind : std::uint8_t {
  Text,           // `value` holds the text
  List,           // the file gave a list: a comma outside double quotes
  Typed,          // the file gave a typed value (@Variant, @ByteArray, ...) or no value
  OutsideLatin1,  // the text holds a character beyond 8-bit Latin-1
};

// One key of a profile file as the file reader found it.
struct ProfileEntry {
  std::string section;  // UTF-8; empty for a key in no section
  std::string key;      // UTF-8
  std::string value;    // Latin-1 bytes, when kind is Text
  EntryValueKind kind = EntryValueKind::Text;
};

struct ProfileResult {
  Profile profile;                  // meaningful only when Ok()
  std::vector<std::string> errors;  // one line per refusal
  bool Ok() const { return errors.empty(); }
};

// `fileName` is put in front of every message, as the user named the file.
ProfileResult ProfileFromEntries(std::string_view fileName, std::span<const ProfileEntry> entries);

// The profile's keys and values, in the order of PROFILE_KEYS, as a file holds them: numbers in
// the window's formats (with more digits where the short form would read back as another
// number), texts as Latin-1 bytes. Read back through ProfileFromEntries they give the
// same profile.
std::vector<std::pair<std::string, std::string>> ProfileKeyValues(const Profile& profile);

// The rules a profile made in code breaks (the window's values before a save), in the same
// words as for a file named `fileName`; empty when it may be written.
std::vector<std::string> ProfileRuleBreaks(std::string_view fileName, const Profile& profile);

}  // namespace corvel
