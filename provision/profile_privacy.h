// A profile that holds a password should be its owner's alone. corvel-provision says so, once,
// when one is open to the group or to others; it is a warning, not a refusal: the run goes on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "profile/profile.h"

namespace corvel {

// The warning line (no newline) for the profile file `file`, shown as `shownName`, when the
// profile holds the GPRS or the device password and the file can be read or written by anyone
// but its owner; nothing when it holds no password, is private, or its mode cannot be read.
std::optional<std::string> OpenProfileWarning(const std::filesystem::path& file,
                                              std::string_view shownName, const Profile& profile);

}  // namespace corvel
