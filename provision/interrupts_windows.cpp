#include <windows.h>

#include <QWinEventNotifier>

#include "provision/interrupts.h"

namespace corvel {
namespace {

// The console calls its handler on a thread of its own: the handler only sets an event, which
// the event loop watches.
HANDLE interruptEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  SetEvent(interruptEvent);
  return TRUE;
}

}  // namespace

void CatchInterrupts(QObject& owner, const std::function<void()>& interrupt) {
  interruptEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (interruptEvent == nullptr) return;
  auto* notifier = new QWinEventNotifier(interruptEvent, &owner);
  QObject::connect(notifier, &QWinEventNotifier::activated, &owner, [notifier, interrupt] {
    notifier->setEnabled(false);
    interrupt();
  });
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace corvel
