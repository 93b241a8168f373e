// The window menu (what Windows calls the system menu). On Linux the window manager owns the
// title bar's menu and offers no way to add to it, so the window keeps a menu of its own with
// the usual entries and the ones the window adds; it opens on Alt+Space and on a right click on
// the window's background. Every entry carries a command id, as a system menu's items do.
#pragma once

#include <QObject>
#include <QPoint>

class QMenu;
class QWidget;

namespace corvel {

// Command ids of the standard entries, the values the platform uses for them.
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_CLOSE = 0xF060;
// The system's commands start here; the window's own lie below.
inline constexpr unsigned SC_FIRST = 0xF000;

class WindowMenu : public QObject {
  Q_OBJECT

 public:
  explicit WindowMenu(QWidget* window);

  void AddItem(unsigned commandId, const QString& text);
  void AddSeparator();
  void Popup(const QPoint& globalPos);
  QMenu* Menu() const { return menu; }

 signals:
  void commandChosen(unsigned commandId);

 private:
  void Add(unsigned commandId, const QString& text);

  QMenu* menu;
};

}  // namespace corvel
