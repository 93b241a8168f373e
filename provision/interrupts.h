// Ctrl+C (and SIGTERM on Linux, Ctrl+Break on Windows) reach the event loop: the
// trackers still running are ended and reported, the ports closed, before the program exits.
#pragma once

#include <QObject>
#include <functional>

namespace corvel {

// From now on an interrupt runs `interrupt` once, on the event loop of `owner`'s thread.
void CatchInterrupts(QObject& owner, const std::function<void()>& interrupt);

}  // namespace corvel
