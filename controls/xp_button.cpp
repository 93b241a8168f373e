#include "controls/xp_button.h"

#include <QBrush>
#include <QColor>
#include <QEnterEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <array>
#include <chrono>

namespace corvel {

namespace {

// The system notifies a hover once the pointer has rested this long after a request.
constexpr std::chrono::milliseconds HOVER_TIME{1};

QColor ToQColor(const Rgb& rgb) {
  return {rgb.red, rgb.green, rgb.blue};
}

QPen MakePen(const PenSpec& spec) {
  // Flat caps: a stroke ends where its line ends, so StrokeArea decides every pixel.
  return QPen(QBrush(ToQColor(spec.colour)), spec.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Strokes with the pen exactly the pixels of an area one pen width across: the line runs
// through the middle of the area from edge to edge, so no pixel centre lies on the stroke's
// border and the aliased rasteriser has nothing to round.
void StrokeArea(QPainter& painter, const QPen& pen, const Rect& area) {
  if (area.Width() <= 0 || area.Height() <= 0) {
    return;
  }
  painter.setPen(pen);
  if (area.Width() == pen.width()) {
    const qreal x = (area.left + area.right) / 2.0;
    painter.drawLine(QLineF(x, area.top, x, area.bottom));
  } else {
    const qreal y = (area.top + area.bottom) / 2.0;
    painter.drawLine(QLineF(area.left, y, area.right, y));
  }
}

void StrokeSegment(QPainter& painter, const QPen& pen, const Segment& segment) {
  StrokeArea(painter, pen, StrokeCoverage(segment, pen.width()));
}

// The system's focus rectangle: every other pixel of the rectangle's border inverted, on a
// checkerboard, so it shows on any background.
void DrawFocusRect(QPainter& painter, const Rect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) {
    return;
  }
  QPolygon dots;
  const auto dot = [&dots](int x, int y) {
    if ((x + y) % 2 == 0) {
      dots << QPoint(x, y);
    }
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 != r.top) {
      dot(x, r.bottom - 1);
    }
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 != r.left) {
      dot(r.right - 1, y);
    }
  }
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawPoints(dots);
  painter.restore();
}

QRect ToQRect(const Rect& r) {
  return {r.left, r.top, r.Width(), r.Height()};
}

}  // namespace

XPButton::XPButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent),
      framePen(MakePen(FRAME_PEN)),
      hoverPenLeft(MakePen(HOVER_PENS.left)),
      hoverPenRight(MakePen(HOVER_PENS.right)),
      hoverPenTop(MakePen(HOVER_PENS.top)),
      hoverPenBottom(MakePen(HOVER_PENS.bottom)),
      focusPenLeft(MakePen(FOCUS_PENS.left)),
      focusPenRight(MakePen(FOCUS_PENS.right)),
      focusPenTop(MakePen(FOCUS_PENS.top)),
      focusPenBottom(MakePen(FOCUS_PENS.bottom)) {
  // The corners outside the frame belong to the parent: never fill the whole rectangle.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMouseTracking(true);
  hoverTimer.setSingleShot(true);
  hoverTimer.setInterval(HOVER_TIME);
  connect(&hoverTimer, &QTimer::timeout, this, [this] { OnMouseHover(); });
}

ItemState XPButton::CurrentItemState() const {
  return {.focus = hasFocus(),
          .selected = isDown(),
          .isDefault = isDefault(),
          .disabled = !isEnabled()};
}

void XPButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);

  const Rect item{0, 0, width(), height()};
  const ItemState state = CurrentItemState();

  // The frame's interior takes the brush a fresh drawing context holds, then the frame.
  const Rect interior = FrameInterior(item);
  if (interior.Width() > 0 && interior.Height() > 0) {
    painter.fillRect(ToQRect(interior), QBrush(ToQColor(FRAME_FILL)));
  }
  const FrameEdges edges = FrameOutline(item);
  for (const Rect& edge : {edges.left, edges.right, edges.top, edges.bottom}) {
    StrokeArea(painter, framePen, edge);
  }

  const LookFlags flags = FlagsFromItemState(state);
  const Rect inner = InnerRect(item);
  FillGradient(painter, inner, flags);
  if (DrawsInnerFrame(hover.IsHovering(), flags.hasFocus)) {
    DrawInnerFrame(painter, inner, flags.hasFocus);
  }
  DrawCaption(painter, inner, state);
}

void XPButton::FillGradient(QPainter& painter, const Rect& inner, const LookFlags& flags) const {
  if (inner.Width() <= 0) {
    return;
  }
  std::array<QBrush, GRADIENT_BRUSH_COUNT> brushes;
  for (int k = 0; k < GRADIENT_BRUSH_COUNT; ++k) {
    brushes[k] = QBrush(ToQColor(BrushColour(k, hover.IsHovering(), flags.isActive)));
  }
  for (int y = inner.top; y <= inner.bottom; ++y) {
    const std::optional<int> k = BrushIndexForRow(y, inner);
    if (!k) {
      return;
    }
    painter.fillRect(QRect(inner.left, y, inner.Width(), 1), brushes[*k]);
  }
}

void XPButton::DrawInnerFrame(QPainter& painter, const Rect& inner, bool hasFocus) const {
  const bool focusPens = &InnerFramePens(hover.IsHovering(), hasFocus) == &FOCUS_PENS;
  const InnerFrameLines lines = InnerFrameSegments(inner);
  StrokeSegment(painter, focusPens ? focusPenLeft : hoverPenLeft, lines.left);
  StrokeSegment(painter, focusPens ? focusPenRight : hoverPenRight, lines.right);
  StrokeSegment(painter, focusPens ? focusPenTop : hoverPenTop, lines.top);
  StrokeSegment(painter, focusPens ? focusPenBottom : hoverPenBottom, lines.bottom);
  if (DrawsFocusRect(hover.IsHovering(), hasFocus)) {
    DrawFocusRect(painter, inner);
  }
}

void XPButton::DrawCaption(QPainter& painter, const Rect& inner, const ItemState& state) const {
  const QString full = text();
  const QString caption = full.left(CaptionLength(static_cast<int>(full.size())));
  // Monochrome glyphs: every caption pixel is exactly the caption colour, as a mono text
  // bitmap stamped with a brush gives.
  QFont captionFont = font();
  captionFont.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(captionFont);
  // Centred by the whole text, ampersands included, although they are not drawn.
  const Extent extent{metrics.horizontalAdvance(caption), metrics.height()};
  const Point at = CaptionPosition(inner, extent, state.selected);
  const QRect box(at.x, at.y, extent.cx, extent.cy);
  const int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;

  painter.setFont(captionFont);
  if (state.disabled) {
    // Embossed: a light copy one pixel down and right under the shadow-coloured text.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(box.translated(1, 1), textFlags, caption);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(box, textFlags, caption);
    return;
  }
  painter.setPen(ToQColor(CAPTION_COLOUR));
  painter.drawText(box, textFlags, caption);
}

void XPButton::enterEvent(QEnterEvent* event) {
  OnMouseMove();
  QPushButton::enterEvent(event);
}

void XPButton::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove();
  QPushButton::mouseMoveEvent(event);
}

void XPButton::leaveEvent(QEvent* event) {
  OnMouseLeave();
  QPushButton::leaveEvent(event);
}

void XPButton::OnMouseMove() {
  if (hover.OnMouseMove() == HoverAction::RequestTracking) {
    hoverTimer.start();
    hover.TrackingRequested(true);
  }
}

void XPButton::OnMouseHover() {
  Perform(hover.OnMouseHover());
}

void XPButton::OnMouseLeave() {
  hoverTimer.stop();  // a hover never follows the leave of its own request
  Perform(hover.OnMouseLeave());
}

void XPButton::Perform(HoverAction action) {
  // Qt repaints the parent beneath a widget that is not opaque, so both kinds of invalidation
  // come down to one update; the erase is the parent's background under the corners.
  if (action == HoverAction::InvalidateWithErase || action == HoverAction::InvalidateWithoutErase) {
    update();
  }
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_xp_button.cpp"
