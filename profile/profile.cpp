#include "profile/profile.h"

#include <algorithm>

namespace corvel {

bool NamesAnyGroup(const Profile& profile) {
  const bool anyAuthNumber = std::any_of(profile.authNumbers.begin(), profile.authNumbers.end(),
                                         [](const auto& number) { return number.has_value(); });
  return profile.deviceId || profile.server || profile.dataInterval || profile.apn ||
         profile.gprsLogin || profile.timeZone || profile.protocol || profile.devicePassword ||
         anyAuthNumber || profile.dns;
}

}  // namespace corvel
