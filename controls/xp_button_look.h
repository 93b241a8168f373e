// The look of the painted push button, as plain values: gradient colours, the row-to-brush
// mapping, the inner-frame pens and their lines, the caption position and the flags taken from
// the item state. No toolkit types, so every rule is tested by value; the widget only paints
// what these functions say.
//
// Rectangles follow the drawing platform's convention: right and bottom are one past the last
// pixel of the item, except where a function says otherwise.
#pragma once

#include <cstdint>
#include <optional>

namespace corvel {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Point {
  int x = 0;
  int y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

struct Extent {
  int cx = 0;
  int cy = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int GRADIENT_BRUSH_COUNT = 64;
inline constexpr int EDGE_X = 2;  // the system's edge metric, both directions
inline constexpr int EDGE_Y = 2;
inline constexpr int CAPTION_MAX = 259;  // what a 260-character buffer holds with its terminator

inline constexpr Rgb FRAME_COLOUR{0, 0, 0};
inline constexpr Rgb FRAME_FILL{255, 255, 255};  // a fresh drawing context's default brush
inline constexpr Rgb CAPTION_COLOUR{19, 18, 101};

struct PenSpec {
  int width = 1;
  Rgb colour;
};

struct PenSet {
  PenSpec left;
  PenSpec right;
  PenSpec top;
  PenSpec bottom;
};

inline constexpr PenSpec FRAME_PEN{1, FRAME_COLOUR};
inline constexpr PenSet HOVER_PENS{
    {3, {250, 196, 88}}, {3, {251, 202, 106}}, {2, {252, 210, 121}}, {2, {229, 151, 0}}};
inline constexpr PenSet FOCUS_PENS{
    {3, {153, 198, 252}}, {3, {162, 189, 252}}, {2, {162, 201, 255}}, {2, {162, 201, 255}}};

// What the system hands over with a paint request.
struct ItemState {
  bool focus = false;
  bool selected = false;  // pressed
  bool isDefault = false;
  bool disabled = false;
};

struct LookFlags {
  bool hasFocus = false;
  bool isActive = false;  // focused, pressed or default
};

LookFlags FlagsFromItemState(const ItemState& state);

// Colour of gradient brush k (0 = top, 63 = bottom) under the rule the two flags select.
Rgb BrushColour(int k, bool isHovering, bool isActive);

// The item rectangle shrunk by the edge metric.
Rect InnerRect(const Rect& item);

// Brush index for row y of the gradient, which covers rows inner.top through inner.bottom
// inclusive. Empty outside those rows, and for an inner rectangle without height, which
// paints no gradient.
std::optional<int> BrushIndexForRow(int y, const Rect& inner);

// The outer frame's pixels. A 5 by 5 corner ellipse rounds each corner by exactly its outermost
// pixel, so the frame is four one-pixel edges that stop one short of each corner, and its
// interior is everything inside them. The corner pixels themselves are left to the parent.
struct FrameEdges {
  Rect left;
  Rect right;
  Rect top;
  Rect bottom;
};

FrameEdges FrameOutline(const Rect& item);
Rect FrameInterior(const Rect& item);

// Whether the inner frame is drawn at all, which pens it uses, and whether the dotted focus
// rectangle follows: the pointer's rest wins over the keyboard focus.
bool DrawsInnerFrame(bool isHovering, bool hasFocus);
const PenSet& InnerFramePens(bool isHovering, bool hasFocus);
bool DrawsFocusRect(bool isHovering, bool hasFocus);

// A line from `from` to `to`; `to` itself is not drawn.
struct Segment {
  Point from;
  Point to;

  friend bool operator==(const Segment&, const Segment&) = default;
};

struct InnerFrameLines {
  Segment left;
  Segment right;
  Segment top;
  Segment bottom;
};

// Drawn in the order left, right, top, bottom, each with its own pen.
InnerFrameLines InnerFrameSegments(const Rect& inner);

// The pixels an axis-aligned segment covers with a pen of the given width: from its start up
// to but excluding its end, the width centred on the line (an even width puts its extra pixel
// before the line, an odd one is symmetric). Returned as a rectangle with exclusive right and
// bottom.
Rect StrokeCoverage(const Segment& segment, int width);

// Top-left corner of the caption, centred in the inner rectangle by the extent of its whole
// text; a pressed button moves it one pixel right and down.
Point CaptionPosition(const Rect& inner, const Extent& extent, bool pressed);

// How many characters of a caption are measured and drawn.
int CaptionLength(int length);

}  // namespace corvel
