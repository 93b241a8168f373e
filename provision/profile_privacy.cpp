/*
 * Decides whether the mode of a profile that holds a password calls for a warning, and words it
 * with a chmod command ready to paste. On Windows there is no warning at all.
 */
#include "provision/profile_privacy.h"

#include <system_error>

namespace corvel {

#ifdef _WIN32

// There a file's access is its ACL's, which the mode bits do not show.
std::optional<std::string> OpenProfileWarning(const std::filesystem::path&, std::string_view,
                                              const Profile&) {
  return std::nullopt;
}

#else

namespace {

using std::filesystem::perms;

// Execute bits are left out, as they do not let the content be read or changed: mode 711 gives no
// warning, 640 does.
constexpr perms OPEN_TO_OTHERS =
    perms::group_read | perms::group_write | perms::others_read | perms::others_write;

bool HoldsPassword(const Profile& profile) {
  return profile.gprsLogin.has_value() || profile.devicePassword.has_value();
}

// The name as a shell takes it, so the advice can be pasted as it stands.
std::string ShellWord(std::string_view name) {
  // Names made only of these characters stay bare. Others go in single quotes, with each quote
  // inside closed, escaped and reopened: it's becomes 'it'\''s'. An empty name becomes ''.
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-./+,:@%") == std::string_view::npos;
  if (plain) return std::string(name);
  std::string quoted = "'";
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string OctalMode(perms mode) {
  // Each digit is three bits, so rw-r----- gives 6, 4 and 0, "640".
  const auto bits = static_cast<unsigned>(mode & perms::all);
  return std::to_string((bits >> 6) & 7u) + std::to_string((bits >> 3) & 7u) +
         std::to_string(bits & 7u);
}

}  // namespace

std::optional<std::string> OpenProfileWarning(const std::filesystem::path& file,
                                              std::string_view shownName, const Profile& profile) {
  if (!HoldsPassword(profile)) return std::nullopt;
  std::error_code error;
  // The overload with an error code does not throw on a file that cannot be examined; the run goes
  // on without a warning.
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error || (status.permissions() & OPEN_TO_OTHERS) == perms::none) return std::nullopt;
  return "corvel-provision: warning: " + std::string(shownName) +
         " holds passwords and is open to others (mode " + OctalMode(status.permissions()) +
         "); make it yours alone with: chmod 600 " + ShellWord(shownName);
}

#endif

}  // namespace corvel
