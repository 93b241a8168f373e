// A profile as the steps each tracker is taken through after Read Info, with the values the
// echoing replies are compared with copied out of the profile (the steps outlive it).
#pragma once

#include <optional>
#include <vector>

#include "profile/profile.h"
#include "provision/tracker_session.h"

namespace corvel {

// Nothing for a profile the rules refuse.
std::optional<std::vector<PlannedStep>> PlanFor(const Profile& profile);

}  // namespace corvel
