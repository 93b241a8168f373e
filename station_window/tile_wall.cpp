#include "station_window/tile_wall.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>

#include "station_window/tile_widget.h"

namespace corvel {
namespace {

constexpr int TILE_WIDTH_MIN = 310;
constexpr int COLUMNS_MAX = 8;

}  // namespace

TileWall::TileWall(QWidget* parent) : QWidget(parent) {
  grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);
  grid->setAlignment(Qt::AlignTop);
  ticker.setInterval(std::chrono::seconds(1));
  connect(&ticker, &QTimer::timeout, this, [this] {
    const auto now = std::chrono::system_clock::now();
    for (TileWidget* tile : ordered) tile->Tick(now);
  });
}

void TileWall::Show(const SlotState& state) {
  const auto now = std::chrono::system_clock::now();
  auto found = bySlot.find(state.slot);
  if (found == bySlot.end()) {
    auto* tile = new TileWidget(state, this);
    bySlot.emplace(state.slot, tile);
    ordered.insert(std::upper_bound(ordered.begin(), ordered.end(), tile,
                                    [](const TileWidget* a, const TileWidget* b) {
                                      return SlotNameLess(a->State().slot, b->State().slot);
                                    }),
                   tile);
    Place();
  } else {
    found->second->Show(state, now);
  }
  if (AnyRunning()) {
    if (!ticker.isActive()) ticker.start();
  } else {
    ticker.stop();
  }
}

TileWidget* TileWall::Tile(const std::string& slot) const {
  const auto found = bySlot.find(slot);
  return found == bySlot.end() ? nullptr : found->second;
}

bool TileWall::AnyRunning() const {
  return std::any_of(ordered.begin(), ordered.end(),
                     [](const TileWidget* tile) { return tile->IsRunning(); });
}

void TileWall::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int fitting = ColumnsFor(event->size().width());
  if (fitting != columns) {
    columns = fitting;
    Place();
  }
}

int TileWall::ColumnsFor(int width) const {
  return std::clamp(width / TILE_WIDTH_MIN, 1, COLUMNS_MAX);
}

void TileWall::Place() {
  for (TileWidget* tile : ordered) grid->removeWidget(tile);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    grid->addWidget(ordered[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  // Tab walks the wall in the order it reads.
  for (std::size_t i = 1; i < ordered.size(); ++i) setTabOrder(ordered[i - 1], ordered[i]);
}

}  // namespace corvel
