// Runs the event loop until `done` holds: for tests of code that answers on the event loop (a
// real port, a history's thread, a label's). The bound only keeps a broken run from hanging the
// suite; no test waits it out.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace corvel::testing {

inline bool RunEventsUntil(const std::function<bool()>& done, qint64 boundMs = 20'000) {
  QElapsedTimer bound;
  bound.start();
  while (!done() && bound.elapsed() < boundMs) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return done();
}

}  // namespace corvel::testing
