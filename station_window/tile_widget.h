// One slot on the wall: its name, the outcome as symbol, word and colour, the tracker's IMEI and
// device ID, the step with a progress bar, and the elapsed time. The tile is one accessible
// element named "<slot>: <state>[, IMEI <imei>]"; a change of state sends the name-changed and
// state-changed events, and the tile takes the keyboard focus so a screen reader can walk the wall.
#pragma once

#include <QAccessible>
#include <QFrame>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "station_window/tile_view.h"

class QLabel;
class QProgressBar;

namespace corvel {

class TileWidget final : public QFrame {
  Q_OBJECT

 public:
  explicit TileWidget(const SlotState& state, QWidget* parent = nullptr);

  // Shows `state`; labels that say the same are left alone, so nothing repaints without a change.
  void Show(const SlotState& state, std::chrono::system_clock::time_point now);
  // Only the elapsed time of a running session moves; called once a second while it runs.
  void Tick(std::chrono::system_clock::time_point now);
  // The label's outcome of the session that started at `session`, shown while the tile shows
  // that session (a failed one as a warning); nothing once another has begun.
  void ShowLabel(std::chrono::system_clock::time_point session, const std::string& outcome);

  // The tile's context menu was asked for (right click, the menu key), at `globalPos`.
  std::function<void(const QPoint& globalPos)> onContextMenu;

  // Where the state-changed event goes: the accessibility framework (a test listens here, since
  // no accessibility bridge is active on the headless platform). The name-changed event is sent
  // by QWidget::setAccessibleName itself.
  std::function<void(QAccessibleEvent&)> sendAccessibilityEvent = [](QAccessibleEvent& event) {
    QAccessible::updateAccessibility(&event);
  };

  const SlotState& State() const { return state; }
  const TileView& View() const { return view; }
  bool IsRunning() const { return state.phase == SlotPhase::Running; }

 protected:
  // A thick frame shows which tile has the keyboard focus.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Apply(const TileView& next);

  SlotState state;
  std::optional<std::string> label;  // of the session shown
  TileView view;
  QLabel* name = nullptr;
  QLabel* outcome = nullptr;
  QLabel* imei = nullptr;
  QLabel* deviceId = nullptr;
  QLabel* detail = nullptr;
  QLabel* elapsed = nullptr;
  QProgressBar* progress = nullptr;
};

}  // namespace corvel
