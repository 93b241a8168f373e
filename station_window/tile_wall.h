// The wall of tiles: one per slot, in slot-name order, each appearing when its slot is first
// seen. A one-second timer moves the elapsed times, and runs only while a session does, so an
// idle wall never wakes up.
#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "station/slot_state.h"

class QGridLayout;

namespace corvel {

class TileWidget;

class TileWall final : public QWidget {
  Q_OBJECT

 public:
  explicit TileWall(QWidget* parent = nullptr);

  void Show(const SlotState& state);
  // The outcome of the label of `slot`'s session that started at `session`.
  void ShowLabel(const std::string& slot, std::chrono::system_clock::time_point session,
                 const std::string& outcome);
  // Null for a slot not seen yet.
  TileWidget* Tile(const std::string& slot) const;
  // In slot-name order.
  const std::vector<TileWidget*>& Tiles() const { return ordered; }
  bool AnyRunning() const;

  // A tile's context menu was asked for.
  std::function<void(TileWidget& tile, const QPoint& globalPos)> onTileMenu;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();
  int ColumnsFor(int width) const;

  QGridLayout* grid = nullptr;
  std::map<std::string, TileWidget*> bySlot;
  std::vector<TileWidget*> ordered;
  int columns = 4;
  QTimer ticker{this};
};

}  // namespace corvel
