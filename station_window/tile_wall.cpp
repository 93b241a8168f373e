/*
 * Keeps each tile in two containers that must agree: a map that finds it by slot name, and a
 * vector sorted by SlotNameLess that gives layout, tab order and ticking. Show adds or updates a
 * tile, then starts or stops the timer by the state of the whole wall. A new tile or a resize
 * recomputes the column count, and Place lays the vector out again from it.
 */
#include "station_window/tile_wall.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>

#include "station_window/tile_widget.h"

namespace corvel {
namespace {

constexpr int COLUMNS_USUAL = 4;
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
    tile->onContextMenu = [this, tile](const QPoint& at) {
      if (onTileMenu) onTileMenu(*tile, at);
    };
    bySlot.emplace(state.slot, tile);
    // The tile already holds its state here, so its slot name can be compared. Sorting on
    // insertion shifts the later tiles, which is why Place runs even when the column count stays
    // the same.
    ordered.insert(std::upper_bound(ordered.begin(), ordered.end(), tile,
                                    [](const TileWidget* a, const TileWidget* b) {
                                      return SlotNameLess(a->State().slot, b->State().slot);
                                    }),
                   tile);
    columns = ColumnsFor(width());
    Place();
  } else {
    found->second->Show(state, now);
  }
  if (AnyRunning()) {
    // Starting an active QTimer restarts its interval, so frequent updates could keep putting off
    // the next tick.
    if (!ticker.isActive()) ticker.start();
  } else {
    ticker.stop();
  }
}

void TileWall::ShowLabel(const std::string& slot, std::chrono::system_clock::time_point session,
                         const std::string& outcome) {
  if (TileWidget* tile = Tile(slot)) tile->ShowLabel(session, outcome);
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
  int tileWidth = 1;
  for (const TileWidget* tile : ordered) {
    tileWidth = std::max(tileWidth, tile->minimumSizeHint().width());
  }
  const QMargins margins = grid->contentsMargins();
  // A row of n tiles has n - 1 gaps, so one extra gap makes the division exact: width 812, margins
  // and spacing 6, tiles 190 wide give 806 / 196 = 4 columns.
  const int room = width - margins.left() - margins.right() + grid->horizontalSpacing();
  const int fitting = room / (tileWidth + grid->horizontalSpacing());
  // Four across reads best up to a 4 x 4 hub; more slots widen the rows before the wall scrolls.
  const int tiles = static_cast<int>(ordered.size());
  const int wanted = std::max(COLUMNS_USUAL, (tiles + COLUMNS_USUAL - 1) / COLUMNS_USUAL);
  // Sixteen tiles want 4 columns, 20 want 5, and 40 want 10 but get 8. The lower bound of 1
  // matters when not even one tile fits, because Place divides by the column count.
  return std::clamp(std::min(fitting, wanted), 1, COLUMNS_MAX);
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
