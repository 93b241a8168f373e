#include "station_window/tile_widget.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "station_window/plain_label.h"

namespace corvel {
namespace {

struct TonePalette {
  const char* background;
  const char* text;
};

// Light backgrounds with dark text read well from a distance and under a workshop's lamps; the
// word and the symbol carry the outcome for those who do not see the colours apart.
TonePalette PaletteOf(TileTone tone) {
  switch (tone) {
    case TileTone::Empty:
      return {"#eceff1", "#455a64"};
    case TileTone::Waiting:
      return {"#fff3c4", "#5d4300"};
    case TileTone::Running:
      return {"#d6e8ff", "#0b3a75"};
    case TileTone::Good:
      return {"#b9f0c0", "#0b4d1a"};
    case TileTone::Bad:
      return {"#ffc4c4", "#7a0000"};
    case TileTone::Skipped:
      return {"#e3d9ff", "#3a2377"};
  }
  return {"#ffffff", "#000000"};
}

QLabel* MakeLabel(QWidget* parent, int pointSize, bool bold) {
  QLabel* label = PlainLabel(parent, pointSize, bold);
  // The tile is the accessible element; its parts are read through its name.
  label->setAccessibleName(QString());
  return label;
}

// Labels stay in place when empty, so every tile keeps its rows where the others have them.
void SetText(QLabel* label, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (label->text() != shown) label->setText(shown);
}

}  // namespace

TileWidget::TileWidget(const SlotState& initial, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tile"));
  setFrameShape(QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  name = MakeLabel(this, 14, true);
  outcome = MakeLabel(this, 15, true);
  outcome->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  imei = MakeLabel(this, 12, false);
  deviceId = MakeLabel(this, 12, false);
  detail = MakeLabel(this, 11, false);
  // A long reason is cut at the tile's edge rather than widening every tile; the tooltip and the
  // accessible name carry it whole.
  detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  elapsed = MakeLabel(this, 12, true);
  elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progress = new QProgressBar(this);
  progress->setTextVisible(false);
  progress->setFixedHeight(10);

  // Rows of their own, so a long text in one row never widens another's columns.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 5, 8, 5);
  column->setSpacing(2);
  const auto row = [column](QLabel* left, QLabel* right) {
    auto* line = new QHBoxLayout;
    line->addWidget(left, 1);
    if (right != nullptr) line->addWidget(right);
    column->addLayout(line);
  };
  row(name, outcome);
  row(imei, nullptr);
  row(deviceId, elapsed);
  row(detail, nullptr);
  column->addWidget(progress);

  state = initial;
  Apply(ViewOf(initial, std::chrono::system_clock::now()));
}

void TileWidget::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(3);
}

void TileWidget::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  setFrameStyle(QFrame::StyledPanel);
  setLineWidth(1);
}

void TileWidget::Show(const SlotState& next, std::chrono::system_clock::time_point now) {
  // Another session, or the slot emptied: the last one's label is not this one's.
  if (next.started != state.started || next.phase == SlotPhase::Empty) label.reset();
  state = next;
  Apply(ViewOf(state, now, label));
}

void TileWidget::Tick(std::chrono::system_clock::time_point now) {
  if (IsRunning()) Apply(ViewOf(state, now, label));
}

void TileWidget::ShowLabel(std::chrono::system_clock::time_point session,
                           const std::string& outcome) {
  if (session != state.started || state.phase == SlotPhase::Empty) return;
  label = outcome;
  Apply(ViewOf(state, std::chrono::system_clock::now(), label));
}

void TileWidget::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextMenu) {
    QFrame::contextMenuEvent(event);
    return;
  }
  onContextMenu(event->globalPos());
  event->accept();
}

void TileWidget::Apply(const TileView& next) {
  const bool toneChanged = next.tone != view.tone || view.slot.empty();
  const bool nameChanged = next.accessibleName != view.accessibleName;
  const bool stateChanged = next.state != view.state;
  SetText(name, next.slot);
  SetText(outcome, next.symbol + " " + next.headline);
  SetText(imei, next.imei);
  SetText(deviceId, next.deviceId);
  SetText(detail, next.detail);
  SetText(elapsed, next.elapsed);
  // A slot without a session keeps the bar's room, empty and flat.
  const int maximum = static_cast<int>(std::max<std::size_t>(next.progressMax, 1));
  if (progress->maximum() != maximum) progress->setRange(0, maximum);
  if (progress->value() != static_cast<int>(next.progress)) {
    progress->setValue(static_cast<int>(next.progress));
  }
  detail->setToolTip(QString::fromStdString(next.detail));
  if (next.warning != view.warning || view.slot.empty()) {
    // On the tile's own colour, which still says configured.
    detail->setStyleSheet(next.warning ? QStringLiteral("background: #ffe082; color: #3e2a00; "
                                                        "font-weight: bold; padding: 1px 3px;")
                                       : QString());
  }
  if (toneChanged) {
    const TonePalette colours = PaletteOf(next.tone);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(QLatin1String(colours.background)));
    palette.setColor(QPalette::WindowText, QColor(QLatin1String(colours.text)));
    setPalette(palette);
  }
  view = next;
  if (nameChanged) {
    // setAccessibleName sends the name-changed event itself.
    setAccessibleName(QString::fromStdString(view.accessibleName));
  }
  if (stateChanged) {
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    sendAccessibilityEvent(event);
  }
}

}  // namespace corvel
