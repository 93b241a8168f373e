/*
 * Joins the keys from ProfileKeyValues with commas, in the order given, and leaves each value
 * unused.
 */
#include "station_window/profile_summary.h"

#include "profile/profile_rules.h"

namespace corvel {

std::string ProfileKeysText(const Profile& profile) {
  std::string text;
  for (const auto& [key, value] : ProfileKeyValues(profile)) {
    text += (text.empty() ? "" : ", ") + key;
  }
  return text.empty() ? std::string("no group") : text;
}

}  // namespace corvel
