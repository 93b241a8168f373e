/*
 * Words the refusals of a profile's keys and adds them to the file's list. Value falls back on Key
 * for a secret key, so that the refusal is still reported but the value is not shown.
 */
#include "profile/key_refusals.h"

#include "profile/profile.h"
#include "profile/shown_text.h"
#include "protocol/secrets.h"

namespace corvel {
namespace {

// An empty section adds no brackets, so a key above the first section is shown by its name alone.
std::string SectionForMessage(std::string_view section) {
  return section.empty() ? std::string() : "[" + NameForMessage(section) + "] ";
}

}  // namespace

void KeyRefusals::Value(std::string_view key, std::string_view value, std::string_view rule) {
  if (IsSecretKey(key)) {
    Key(key, rule);
    return;
  }
  Add(SectionForMessage(PROFILE_SECTION) + std::string(key) + " = " + QuotedForMessage(value) +
      ": " + std::string(rule));
}

void KeyRefusals::Key(std::string_view key, std::string_view rule) {
  Add(SectionForMessage(PROFILE_SECTION) + NameForMessage(key) + ": " + std::string(rule));
}

void KeyRefusals::InSection(std::string_view section, std::string_view key, std::string_view rule) {
  Add(SectionForMessage(section) + NameForMessage(key) + ": " + std::string(rule));
}

}  // namespace corvel
