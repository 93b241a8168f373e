/*
 * Replays scripted event sequences against a HoverTracker and checks, after each event, both the
 * action it answered with and the state it was left in. Apply turns an event from the table into
 * the matching tracker call. Each scenario starts from a new tracker, but its steps build on one
 * another, so their order counts.
 */
#include "controls/hover_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvel {
namespace {

using State = HoverTracker::State;

// RequestInForce and RequestRefused are the two answers to a REQUEST action; the state stays Idle
// until RequestInForce arrives.
enum class Event { Move, RequestInForce, RequestRefused, Hover, Leave };

struct Step {
  Event event;
  HoverAction action;
  State after;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// TrackingRequested yields no action here, so a step that answers a request must expect NONE.
HoverAction Apply(HoverTracker& tracker, Event event) {
  switch (event) {
    case Event::Move:
      return tracker.OnMouseMove();
    case Event::RequestInForce:
      tracker.TrackingRequested(true);
      return HoverAction::None;
    case Event::RequestRefused:
      tracker.TrackingRequested(false);
      return HoverAction::None;
    case Event::Hover:
      return tracker.OnMouseHover();
    case Event::Leave:
      return tracker.OnMouseLeave();
  }
  return HoverAction::None;
}

constexpr auto NONE = HoverAction::None;
constexpr auto REQUEST = HoverAction::RequestTracking;
constexpr auto ERASE = HoverAction::InvalidateWithErase;
constexpr auto NO_ERASE = HoverAction::InvalidateWithoutErase;

TEST(HoverTracker, Transitions) {
  // A hover erases only on entering Hovering; a second one gives NONE. A leave drops back to Idle,
  // so the next move has to ask for tracking again.
  const Scenario scenarios[] = {
      {"rest, then leave",
       {{Event::Move, REQUEST, State::Idle},
        {Event::RequestInForce, NONE, State::Tracking},
        {Event::Move, NONE, State::Tracking},
        {Event::Hover, ERASE, State::Hovering},
        {Event::Move, NONE, State::Hovering},
        {Event::Hover, NONE, State::Hovering},
        {Event::Leave, NO_ERASE, State::Idle},
        {Event::Move, REQUEST, State::Idle}}},
      {"leave before any rest",
       {{Event::Move, REQUEST, State::Idle},
        {Event::RequestInForce, NONE, State::Tracking},
        {Event::Leave, NO_ERASE, State::Idle},
        {Event::Hover, NONE, State::Idle}}},
      {"refused request asks again on the next move",
       {{Event::Move, REQUEST, State::Idle},
        {Event::RequestRefused, NONE, State::Idle},
        {Event::Hover, NONE, State::Idle},
        {Event::Move, REQUEST, State::Idle},
        {Event::RequestInForce, NONE, State::Tracking}}},
      {"notifications without a request change nothing",
       {{Event::Leave, NONE, State::Idle}, {Event::Hover, NONE, State::Idle}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    HoverTracker tracker;
    int index = 0;
    for (const Step& step : scenario.steps) {
      SCOPED_TRACE(testing::Message() << "step " << index++);
      EXPECT_EQ(Apply(tracker, step.event), step.action);
      EXPECT_EQ(tracker.CurrentState(), step.after);
      EXPECT_EQ(tracker.IsHovering(), step.after == State::Hovering);
      // Hovering implies tracking, so only Idle reports false.
      EXPECT_EQ(tracker.IsTracking(), step.after != State::Idle);
    }
  }
}

}  // namespace
}  // namespace corvel
