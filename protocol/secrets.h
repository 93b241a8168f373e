// What is secret, in one list: the passwords a tracker is given. A trace masks them, a message
// about a profile leaves their values out, and nothing that is kept records them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/commands.h"

namespace corvel {

// Where in its command's payload a secret lies.
enum class SecretPart : std::uint8_t {
  WholePayload,       // the device password
  SecondCountedText,  // the GPRS password, after the user name (count, user, count, password)
};

struct Secret {
  std::uint8_t code;  // the command that carries it
  SecretPart part;
  std::string_view profileKey;  // its key in a profile
};

inline constexpr std::array<Secret, 2> SECRETS = {{
    {CMD_GPRS_LOGIN, SecretPart::SecondCountedText, "gprs_password"},
    {CMD_DEVICE_PASSWORD, SecretPart::WholePayload, "device_password"},
}};

// The secret a command carries, or null.
constexpr const Secret* SecretCarriedBy(std::uint8_t code) {
  const auto found = std::find_if(SECRETS.begin(), SECRETS.end(),
                                  [code](const Secret& s) { return s.code == code; });
  return found == SECRETS.end() ? nullptr : &*found;
}

constexpr bool IsSecretKey(std::string_view key) {
  return std::any_of(SECRETS.begin(), SECRETS.end(),
                     [key](const Secret& s) { return s.profileKey == key; });
}

}  // namespace corvel
