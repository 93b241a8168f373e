#include "tests/support/tracker_line.h"

#include <memory>
#include <utility>

#include "tools/tracker-sim/reply_timeline.h"

namespace corvel::testing {
namespace {

void Arrive(MemoryPort& port, const sim::Arrival& arrival) {
  if (arrival.hangUp) {
    port.DropLine();
    return;
  }
  // With the port closed there is no driver queue: what arrives then is lost.
  if (port.IsOpen()) port.QueueInput(arrival.bytes);
}

}  // namespace

void ConnectTracker(MemoryPort& port, sim::TrackerDevice& device, HeadlessWindow& window) {
  auto timeline = std::make_shared<sim::ReplyTimeline>();
  port.onWrite = [&port, &device, &window, timeline](const Bytes& written) {
    for (auto& arrival : timeline->Place(device.Feed(written), window.Now())) {
      // What is due now is there before the write returns, as a tracker answering at once is.
      if (arrival.due <= window.Now()) {
        Arrive(port, arrival);
      } else {
        window.RunAt(arrival.due, [&port, arrival = std::move(arrival)] { Arrive(port, arrival); });
      }
    }
  };
  port.onLineBack = [&device] { device.ResumeAfterHangUp(); };
}

}  // namespace corvel::testing
