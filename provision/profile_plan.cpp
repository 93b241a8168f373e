/*
 * Converts a profile's steps into planned steps that own their text, in the same order.
 */
#include "provision/profile_plan.h"

#include "profile/profile_steps.h"

namespace corvel {

std::optional<std::vector<PlannedStep>> PlanFor(const Profile& profile) {
  const auto steps = StepsFor(profile);
  if (!steps) return std::nullopt;
  std::vector<PlannedStep> planned;
  for (const ProfileStep& step : *steps) {
    // A step with no echo to compare keeps the default expectation; views are turned into strings
    // because the plan outlives the profile.
    EchoExpectation echo;
    if (step.echo) {
      echo.deviceId = std::string(step.echo->deviceId);
      echo.serverIp = step.echo->serverIp;
      echo.serverPort = step.echo->serverPort;
      echo.dataInterval = step.echo->dataInterval;
      echo.startTime = step.echo->startTime;
    }
    planned.push_back({std::string(step.name), step.frame, echo});
  }
  return planned;
}

}  // namespace corvel
