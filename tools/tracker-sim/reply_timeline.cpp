/*
 * Turns chunk delays into absolute due times, starting each response no earlier than the previous
 * one's last chunk.
 */
#include "tools/tracker-sim/reply_timeline.h"

#include <algorithm>
#include <utility>

namespace corvel::sim {

std::vector<Arrival> ReplyTimeline::Place(Response response, std::chrono::milliseconds now) {
  std::vector<Arrival> arrivals;
  // Busy until 50, now 20, delays 10 and 5: chunks land at 60 and 65.
  auto due = std::max(now, lineBusyUntil);
  for (auto& chunk : response.chunks) {
    due += chunk.delay;
    arrivals.push_back({due, std::move(chunk.bytes)});
  }
  if (response.hangUp) arrivals.push_back({due + response.hangUpDelay, {}, true});
  lineBusyUntil = due;
  return arrivals;
}

}  // namespace corvel::sim
