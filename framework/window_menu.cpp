#include "framework/window_menu.h"

#include <QAction>
#include <QMenu>

namespace corvel {

WindowMenu::WindowMenu(QWidget* window) : QObject(window), menu(new QMenu(window)) {
  Add(SC_MINIMIZE, tr("Mi&nimize"));
  Add(SC_CLOSE, tr("&Close\tAlt+F4"));
}

void WindowMenu::AddItem(unsigned commandId, const QString& text) {
  Add(commandId, text);
}

void WindowMenu::AddSeparator() {
  menu->addSeparator();
}

void WindowMenu::Popup(const QPoint& globalPos) {
  menu->popup(globalPos);
}

void WindowMenu::Add(unsigned commandId, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setData(commandId);
  connect(action, &QAction::triggered, this, [this, commandId] { emit commandChosen(commandId); });
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_window_menu.cpp"
