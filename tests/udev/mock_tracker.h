// The tracker on the other end of a mocked adapter's line: tracker-sim's device core served on
// this thread's event loop, each reply put on the line when its delays have passed (as
// tracker-sim's own program does on a pseudo-terminal).
//
// It holds the line's terminal open itself, as tracker-sim does, so that its end stays quiet
// (no hang-up reported over and over) while the station has the port closed.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "tests/udev/mock_adapters.h"
#include "tools/tracker-sim/reply_timeline.h"
#include "tools/tracker-sim/tracker_device.h"

namespace corvel::testing {

class MockTracker final : public QObject {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  // Serves `line` (the adapter must stay plugged until Stop).
  explicit MockTracker(const MockLine& line, QObject* parent = nullptr);
  ~MockTracker() override;

  sim::TrackerDevice& Device() { return device; }
  std::size_t BytesReceived() const { return received; }
  std::optional<Clock::time_point> FirstByteAt() const { return firstByteAt; }
  // Commands received whole (Read Info is the first).
  std::size_t CommandsReceived() const;

  // Stops answering and lets go of the line; before the adapter is unplugged.
  void Stop();

 private:
  void ReadCommands();
  void Put(const sim::Arrival& arrival);

  int trackerFd = -1;
  int heldTerminal = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  sim::TrackerDevice device;
  sim::ReplyTimeline timeline;
  Clock::time_point since = Clock::now();
  std::size_t received = 0;
  std::optional<Clock::time_point> firstByteAt;
};

}  // namespace corvel::testing
