/*
 * Adds entries to a window's system menu and picks system commands out of native messages.
 */
#include "framework/system_menu_win.h"

#include <windows.h>

namespace corvel {

bool AppendToSystemMenu(WId window, unsigned commandId, const QString& text) {
  // FALSE asks for the window's own modifiable copy of the menu; TRUE would reset it to the
  // default.
  HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(window), FALSE);
  if (menu == nullptr) return false;
  const std::wstring wide = text.toStdWString();
  return ::AppendMenuW(menu, MF_STRING, commandId, wide.c_str()) != FALSE;
}

bool AppendSeparatorToSystemMenu(WId window) {
  HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(window), FALSE);
  if (menu == nullptr) return false;
  return ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
}

std::optional<unsigned> SystemCommandOf(const QByteArray& eventType, void* message) {
  // The cast to MSG below holds only for this event type.
  if (eventType != "windows_generic_MSG") return std::nullopt;
  const MSG* msg = static_cast<const MSG*>(message);
  if (msg->message != WM_SYSCOMMAND) return std::nullopt;
  return static_cast<unsigned>(msg->wParam);
}

}  // namespace corvel
