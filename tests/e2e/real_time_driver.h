// Runs Qt's event loop in real time and the headless window's timers along with it, `speed`
// virtual milliseconds to the real one, so the model meets a real port at a real pace.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "exchange/exchange_timing.h"
#include "tests/support/headless_window.h"

namespace corvel::testing {

class RealTimeDriver {
 public:
  explicit RealTimeDriver(HeadlessWindow& window, int speed = 1) : window(window), speed(speed) {}

  // Runs until `done` holds or `virtualTimeout` has passed on the window's clock.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds virtualTimeout) {
    const auto end = window.Now() + virtualTimeout;
    QElapsedTimer real;
    real.start();
    const auto base = window.Now();
    while (!done()) {
      if (window.Now() >= end) return false;
      QCoreApplication::processEvents();
      const auto target = base + std::chrono::milliseconds(real.elapsed() * speed);
      if (target > window.Now()) {
        // Behind (this process was held up, or speed runs ahead): one poll period at a time,
        // with the event loop run in between, so what arrived meanwhile is read before the next
        // tick looks, as with the window's own timer. Caught up at once, ticks without the loop
        // would write a command again although its reply was waiting.
        window.Advance(std::min<std::chrono::milliseconds>(target - window.Now(), POLL_PERIOD));
        continue;
      }
      std::this_thread::sleep_for(STEP);
    }
    return true;
  }

  void RunFor(std::chrono::milliseconds virtualDuration) {
    RunUntil([] { return false; }, virtualDuration);
  }

 private:
  static constexpr auto STEP = std::chrono::milliseconds(20);
  HeadlessWindow& window;
  int speed;
};

}  // namespace corvel::testing
