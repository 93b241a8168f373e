/*
 * Keeps two flags that turn pointer events into the tracking request or repaint the host has to
 * perform.
 */
#include "controls/hover_tracker.h"

namespace corvel {

HoverAction HoverTracker::OnMouseMove() {
  return isTracking ? HoverAction::None : HoverAction::RequestTracking;
}

void HoverTracker::TrackingRequested(bool inForce) {
  // After a failed request the flag stays false, so the next move asks again.
  isTracking = inForce;
}

HoverAction HoverTracker::OnMouseHover() {
  if (!isTracking || isHovering) {
    return HoverAction::None;
  }
  isHovering = true;
  return HoverAction::InvalidateWithErase;
}

HoverAction HoverTracker::OnMouseLeave() {
  if (!isTracking) {
    return HoverAction::None;
  }
  isHovering = false;
  isTracking = false;
  return HoverAction::InvalidateWithoutErase;
}

HoverTracker::State HoverTracker::CurrentState() const {
  // Tested first because isTracking remains true while hovering.
  if (isHovering) {
    return State::Hovering;
  }
  return isTracking ? State::Tracking : State::Idle;
}

}  // namespace corvel
