// Profile files: INI read and written with QSettings, one [tracker] section.
//
// Reading takes the file as QSettings does (UTF-8, its escapes, its quoting) and puts every key
// through the profile rules. Where QSettings would change a value or drop a line without a word,
// the file is refused instead: a value it reads as a list (a comma outside double quotes: it
// would drop the blanks around each comma, so the text would not be the one written), a typed
// value (@Variant, @ByteArray), a line it skips, a ';' that cuts a value, a key given twice.
//
// Writing replaces the file whole (no key of an older file survives) and gives it to its owner
// alone: the file is made in a new directory that only the owner may enter, set to owner
// read/write, read back and checked, and only then renamed over the old one, so no other user
// can ever open it, not even for an instant, and a failed write leaves the old file as it was.
#pragma once

#include <QString>

#include "profile/profile.h"
#include "profile/profile_rules.h"

namespace corvel {

// Larger files are refused unread: a profile is a few hundred bytes.
inline constexpr qint64 PROFILE_FILE_MAX = 1 << 20;

// Messages name the file as `path` gives it.
ProfileResult ReadProfile(const QString& path);

// False with a message in `error` (when given) if the profile breaks a rule or the file cannot be
// written. A symbolic link is written through, as editors do.
bool WriteProfile(const QString& path, const Profile& profile, QString* error);

}  // namespace corvel
