#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "provision/interrupts.h"

namespace corvel {
namespace {

// The signal handler only writes a byte to a pipe; the event loop reads it.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void CatchInterrupts(QObject& owner, const std::function<void()>& interrupt) {
  if (::pipe(signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [notifier, interrupt] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
    notifier->setEnabled(false);
    interrupt();
  });
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

}  // namespace corvel
