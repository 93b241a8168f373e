// Windows only: the window's real system menu. Kept apart because <windows.h> brings macros
// (MessageBox among them) that collide with the window's own names.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace corvel {

// Appends the item, or a separator line, to the window's system menu; false when it has none.
bool AppendToSystemMenu(WId window, unsigned commandId, const QString& text);
bool AppendSeparatorToSystemMenu(WId window);

// The command id of a WM_SYSCOMMAND message, for a native message of the window.
std::optional<unsigned> SystemCommandOf(const QByteArray& eventType, void* message);

}  // namespace corvel
