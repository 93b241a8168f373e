// Runs Qt's event loop in real time and the headless window's timers along with it, `speed`
// virtual milliseconds to the real one, so the model meets a real port at a real pace.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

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
      std::this_thread::sleep_for(STEP);
      const auto target = base + std::chrono::milliseconds(real.elapsed() * speed);
      if (target > window.Now()) window.Advance(target - window.Now());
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
