/*
 * Works out, as plain numbers, how a hand-painted push button looks, and paints nothing itself.
 * FlagsFromItemState reduces the item state to two flags, which together with the pointer's hover
 * select the gradient colours and the inner frame's pens. The outer frame and its interior come
 * straight from the item rectangle, while the gradient rows, inner-frame lines and caption work
 * from the one InnerRect gives. No function keeps state, so they can be called in any order.
 */
#include "controls/xp_button_look.h"

#include <algorithm>

namespace corvel {

namespace {

std::uint8_t Channel(int value) {
  return static_cast<std::uint8_t>(value);
}

// One end of a span along an axis, for a line that excludes its end point.
struct Span {
  int low;
  int high;  // exclusive
};

// A line drawn backwards still covers its start and leaves out its end, so both bounds move up by
// one: from 10 to 5 covers pixels 6 to 10. Equal ends give an empty span.
Span AlongLine(int from, int to) {
  if (to >= from) {
    return {from, to};
  }
  return {to + 1, from + 1};
}

Span AcrossLine(int at, int width) {
  const int low = at - width / 2;
  return {low, low + width};
}

}  // namespace

LookFlags FlagsFromItemState(const ItemState& state) {
  return {.hasFocus = state.focus, .isActive = state.focus || state.selected || state.isDefault};
}

Rgb BrushColour(int k, bool isHovering, bool isActive) {
  // For k from 0 to 63, s runs from 0 to 630, so the steepest fall is 630 / 3 = 210 and no channel
  // drops below 45; the narrowing in Channel relies on that range.
  const int s = 10 * k;
  const int redGreen = isHovering ? 255 - s / 4 : 255 - s / 3;
  int blue = 255 - s / 5;
  if (isActive) {
    blue = isHovering ? 255 - s / 3 : 255 - s / 4;
  }
  return {Channel(redGreen), Channel(redGreen), Channel(blue)};
}

Rect InnerRect(const Rect& item) {
  return {item.left + EDGE_X, item.top + EDGE_Y, item.right - EDGE_X, item.bottom - EDGE_Y};
}

std::optional<int> BrushIndexForRow(int y, const Rect& inner) {
  const int h = inner.bottom - inner.top;
  if (h <= 0 || y < inner.top || y > inner.bottom) {
    return std::nullopt;
  }
  // Multiplying before dividing keeps the steps fine: with h = 20, row 10 gives 10 * 63 / 20 = 31,
  // and index 63 is reached on the row at inner.bottom alone.
  return (y - inner.top) * (GRADIENT_BRUSH_COUNT - 1) / h;
}

FrameEdges FrameOutline(const Rect& item) {
  return {
      .left = {item.left, item.top + 1, item.left + 1, item.bottom - 1},
      .right = {item.right - 1, item.top + 1, item.right, item.bottom - 1},
      .top = {item.left + 1, item.top, item.right - 1, item.top + 1},
      .bottom = {item.left + 1, item.bottom - 1, item.right - 1, item.bottom},
  };
}

Rect FrameInterior(const Rect& item) {
  return {item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
}

bool DrawsInnerFrame(bool isHovering, bool hasFocus) {
  return isHovering || hasFocus;
}

const PenSet& InnerFramePens(bool isHovering, bool hasFocus) {
  return hasFocus && !isHovering ? FOCUS_PENS : HOVER_PENS;
}

bool DrawsFocusRect(bool isHovering, bool hasFocus) {
  return hasFocus && !isHovering;
}

InnerFrameLines InnerFrameSegments(const Rect& inner) {
  return {
      .left = {{inner.left, inner.bottom - 1}, {inner.left, inner.top + 1}},
      .right = {{inner.right - 1, inner.bottom - 1}, {inner.right - 1, inner.top}},
      .top = {{inner.left - 1, inner.top}, {inner.right - 1, inner.top}},
      .bottom = {{inner.left, inner.bottom}, {inner.right - 1, inner.bottom}},
  };
}

Rect StrokeCoverage(const Segment& segment, int width) {
  if (segment.from.x == segment.to.x) {
    const Span along = AlongLine(segment.from.y, segment.to.y);
    const Span across = AcrossLine(segment.from.x, width);
    return {across.low, along.low, across.high, along.high};
  }
  const Span along = AlongLine(segment.from.x, segment.to.x);
  const Span across = AcrossLine(segment.from.y, width);
  return {along.low, across.low, along.high, across.high};
}

Point CaptionPosition(const Rect& inner, const Extent& extent, bool pressed) {
  const Point centre{(inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2};
  const int shift = pressed ? 1 : 0;
  return {centre.x - extent.cx / 2 + shift, centre.y - extent.cy / 2 + shift};
}

int CaptionLength(int length) {
  return std::clamp(length, 0, CAPTION_MAX);
}

}  // namespace corvel
