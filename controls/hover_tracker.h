// Whether the pointer rests on the button. The button asks the window system for one hover
// notification and one leave notification per request; a new request is made only after the
// leave, so the hover look lasts from the pointer's first rest until it leaves.
//
//   Idle      --move-->  request tracking; Tracking if the request is in force, else Idle
//   Tracking  --hover--> Hovering, invalidate with erase
//   Tracking, Hovering --leave--> Idle, invalidate without erase
//
// Any other event changes nothing. The host performs the returned action.
#pragma once

namespace corvel {

enum class HoverAction { None, RequestTracking, InvalidateWithErase, InvalidateWithoutErase };

class HoverTracker {
 public:
  enum class State { Idle, Tracking, Hovering };

  // RequestTracking in Idle: the host makes the request and reports its result with
  // TrackingRequested before the next event.
  HoverAction OnMouseMove();
  void TrackingRequested(bool inForce);
  HoverAction OnMouseHover();
  HoverAction OnMouseLeave();

  bool IsTracking() const { return isTracking; }
  bool IsHovering() const { return isHovering; }
  State CurrentState() const;

 private:
  bool isTracking = false;
  bool isHovering = false;
};

}  // namespace corvel
