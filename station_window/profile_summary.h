// The profile as the window's header names it: the keys it sets, never a value, so no password
// is ever on screen.
#pragma once

#include <string>

#include "profile/profile.h"

namespace corvel {

// "server_ip, server_port, apn, device_password"; "no group" for a profile that sets none.
std::string ProfileKeysText(const Profile& profile);

}  // namespace corvel
