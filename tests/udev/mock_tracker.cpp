#include "tests/udev/mock_tracker.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <cerrno>

namespace corvel::testing {

MockTracker::MockTracker(const MockLine& line, QObject* parent)
    : QObject(parent), trackerFd(line.trackerFd) {
  heldTerminal = ::open(line.ptyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Raw before the station writes a byte: nothing echoed or translated.
  termios tio{};
  if (heldTerminal >= 0 && ::tcgetattr(heldTerminal, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(heldTerminal, TCSANOW, &tio);
  }
  ::fcntl(trackerFd, F_SETFL, ::fcntl(trackerFd, F_GETFL) | O_NONBLOCK);
  notifier = std::make_unique<QSocketNotifier>(trackerFd, QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, [this] { ReadCommands(); });
}

MockTracker::~MockTracker() {
  Stop();
}

std::size_t MockTracker::CommandsReceived() const {
  return static_cast<std::size_t>(
      std::count_if(device.Records().begin(), device.Records().end(), [](const auto& record) {
        return record.direction == sim::Direction::ToDevice && !record.dropped;
      }));
}

void MockTracker::Stop() {
  notifier.reset();
  if (heldTerminal >= 0) ::close(heldTerminal);
  heldTerminal = -1;
  trackerFd = -1;
}

void MockTracker::ReadCommands() {
  std::uint8_t buffer[256];
  const ssize_t n = ::read(trackerFd, buffer, sizeof buffer);
  if (n < 0 && errno != EAGAIN) {
    // The line is gone under us: nothing more will come, and a readable end would spin.
    notifier.reset();
    return;
  }
  if (n <= 0) return;
  if (!firstByteAt) firstByteAt = Clock::now();
  received += static_cast<std::size_t>(n);
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
  for (sim::Arrival& arrival :
       timeline.Place(device.Feed(std::span(buffer, static_cast<std::size_t>(n))), now)) {
    if (arrival.due <= now) {
      Put(arrival);
    } else {
      QTimer::singleShot(arrival.due - now, this,
                         [this, arrival = std::move(arrival)] { Put(arrival); });
    }
  }
}

void MockTracker::Put(const sim::Arrival& arrival) {
  // The device's own hang-up is not played here: a scenario pulls the adapter out instead.
  if (trackerFd < 0 || arrival.hangUp) return;
  [[maybe_unused]] const ssize_t written =
      ::write(trackerFd, arrival.bytes.data(), arrival.bytes.size());
}

}  // namespace corvel::testing
