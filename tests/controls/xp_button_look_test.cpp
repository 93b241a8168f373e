/*
 * Pins down the numbers behind the button's look without creating a widget: gradient colours,
 * brush rows, state flags, frame geometry and caption placement. Plain values go into free
 * functions and the results are held against literals, so a changed divisor, rounding or edge rule
 * shows as a different number.
 */
#include "controls/xp_button_look.h"

#include <gtest/gtest.h>

#include <ostream>

namespace corvel {

// gtest finds PrintTo through the argument's namespace, so the overloads stand outside the unnamed
// one. Without int{...} an 8-bit channel would be streamed as a character.
void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

struct BrushCase {
  bool isHovering;
  bool isActive;
  int k;
  // Each channel fits 255 - s / d, with d for red, green and blue being 3, 3, 5 at rest, 3, 3, 4
  // active, 4, 4, 5 hovering and 4, 4, 3 with both. At rest k = 31 gives s = 310, so 255 - 103 =
  // 152 and 255 - 62 = 193.
  Rgb expected;
};

// Worked by hand from s = 10k with truncating divisions.
const BrushCase BRUSH_CASES[] = {
    {false, false, 0, {255, 255, 255}},  {false, false, 1, {252, 252, 253}},
    {false, false, 31, {152, 152, 193}}, {false, false, 63, {45, 45, 129}},
    {false, true, 0, {255, 255, 255}},   {false, true, 1, {252, 252, 253}},
    {false, true, 31, {152, 152, 178}},  {false, true, 63, {45, 45, 98}},
    {true, false, 0, {255, 255, 255}},   {true, false, 1, {253, 253, 253}},
    {true, false, 31, {178, 178, 193}},  {true, false, 63, {98, 98, 129}},
    {true, true, 0, {255, 255, 255}},    {true, true, 1, {253, 253, 252}},
    {true, true, 31, {178, 178, 152}},   {true, true, 63, {98, 98, 45}},
};

TEST(BrushColour, FollowsTheRuleOfBothFlags) {
  for (const BrushCase& c : BRUSH_CASES) {
    SCOPED_TRACE(testing::Message()
                 << "hovering " << c.isHovering << " active " << c.isActive << " k " << c.k);
    EXPECT_EQ(BrushColour(c.k, c.isHovering, c.isActive), c.expected);
  }
}

TEST(BrushIndexForRow, CoversHeightPlusOneRowsEndingOnTheBottomCoordinate) {
  // The bottom coordinate takes a brush although a Rect excludes it: only at offset h does offset
  // * 63 / h reach 63.
  const Rect inner{2, 2, 35, 27};  // h = 25
  EXPECT_EQ(BrushIndexForRow(1, inner), std::nullopt);
  EXPECT_EQ(BrushIndexForRow(2, inner), 0);
  EXPECT_EQ(BrushIndexForRow(3, inner), 2);    // 63 / 25
  EXPECT_EQ(BrushIndexForRow(26, inner), 60);  // 24 * 63 / 25
  EXPECT_EQ(BrushIndexForRow(27, inner), 63);
  EXPECT_EQ(BrushIndexForRow(28, inner), std::nullopt);

  const Rect oneHigh{2, 2, 35, 3};
  EXPECT_EQ(BrushIndexForRow(2, oneHigh), 0);
  EXPECT_EQ(BrushIndexForRow(3, oneHigh), 63);
}

// InnerRect takes two pixels off each side, so height 4 leaves 0 and height 3 leaves -1. Dividing
// by h must not be reached for a height of 0.
TEST(BrushIndexForRow, NoHeightPaintsNoRow) {
  const Rect flat = InnerRect({0, 0, 40, 4});
  ASSERT_EQ(flat.Height(), 0);
  EXPECT_EQ(BrushIndexForRow(flat.top, flat), std::nullopt);
  const Rect inverted = InnerRect({0, 0, 40, 3});
  EXPECT_EQ(BrushIndexForRow(inverted.top, inverted), std::nullopt);
  EXPECT_EQ(BrushIndexForRow(inverted.bottom, inverted), std::nullopt);
}

TEST(FlagsFromItemState, FocusPressedOrDefaultMakeActive) {
  struct Case {
    ItemState state;
    LookFlags expected;
  };
  const Case cases[] = {
      {{}, {false, false}},
      {{.focus = true}, {true, true}},
      {{.selected = true}, {false, true}},
      {{.isDefault = true}, {false, true}},
      {{.disabled = true}, {false, false}},
      {{.selected = true, .isDefault = true}, {false, true}},
  };
  for (const Case& c : cases) {
    const LookFlags flags = FlagsFromItemState(c.state);
    EXPECT_EQ(flags.hasFocus, c.expected.hasFocus);
    EXPECT_EQ(flags.isActive, c.expected.isActive);
  }
}

TEST(InnerFrame, PointerWinsOverFocus) {
  struct Case {
    bool isHovering;
    bool hasFocus;
    bool drawn;
    // Compared by address, so InnerFramePens has to return the shared constant itself. It names
    // HOVER_PENS even when no frame is drawn; DrawsInnerFrame decides that.
    const PenSet* pens;
    bool focusRect;
  };
  const Case cases[] = {
      {false, false, false, &HOVER_PENS, false},
      {true, false, true, &HOVER_PENS, false},
      {false, true, true, &FOCUS_PENS, true},
      {true, true, true, &HOVER_PENS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hovering " << c.isHovering << " focus " << c.hasFocus);
    EXPECT_EQ(DrawsInnerFrame(c.isHovering, c.hasFocus), c.drawn);
    EXPECT_EQ(&InnerFramePens(c.isHovering, c.hasFocus), c.pens);
    EXPECT_EQ(DrawsFocusRect(c.isHovering, c.hasFocus), c.focusRect);
  }
}

TEST(InnerFrame, LinesAndThePixelsTheirPensCover) {
  const Rect inner = InnerRect({0, 0, 37, 29});
  ASSERT_EQ(inner, (Rect{2, 2, 35, 27}));
  const InnerFrameLines lines = InnerFrameSegments(inner);
  EXPECT_EQ(lines.left, (Segment{{2, 26}, {2, 3}}));
  EXPECT_EQ(lines.right, (Segment{{34, 26}, {34, 2}}));
  EXPECT_EQ(lines.top, (Segment{{1, 2}, {34, 2}}));
  EXPECT_EQ(lines.bottom, (Segment{{2, 27}, {34, 27}}));

  // Upward lines stop short of their end; three pixels wide is centred, two pixels wide puts
  // its extra pixel before the line.
  EXPECT_EQ(StrokeCoverage(lines.left, 3), (Rect{1, 4, 4, 27}));
  // From y = 26 up to but not including 2 covers rows 3 to 26; three wide around x = 34 covers
  // columns 33 to 35.
  EXPECT_EQ(StrokeCoverage(lines.right, 3), (Rect{33, 3, 36, 27}));
  EXPECT_EQ(StrokeCoverage(lines.top, 2), (Rect{1, 1, 34, 3}));
  EXPECT_EQ(StrokeCoverage(lines.bottom, 2), (Rect{2, 26, 34, 28}));
  // The end pixel is left out, so a line that ends where it starts covers no rows.
  EXPECT_EQ(StrokeCoverage({{5, 5}, {5, 5}}, 3).Height(), 0);
}

// Each edge is a one-pixel strip without its two corner pixels, so (0, 0) belongs to none of them.
// The interior begins right inside the strips.
TEST(FrameOutline, EdgesStopOneShortOfEachCorner) {
  const FrameEdges edges = FrameOutline({0, 0, 37, 29});
  EXPECT_EQ(edges.left, (Rect{0, 1, 1, 28}));
  EXPECT_EQ(edges.right, (Rect{36, 1, 37, 28}));
  EXPECT_EQ(edges.top, (Rect{1, 0, 36, 1}));
  EXPECT_EQ(edges.bottom, (Rect{1, 28, 36, 29}));
  EXPECT_EQ(FrameInterior({0, 0, 37, 29}), (Rect{1, 1, 36, 28}));
}

TEST(CaptionPosition, CentresByExtentAndShiftsWhenPressed) {
  const Rect inner{2, 2, 35, 27};  // centre (18, 14)
  // Half the extent is truncated before it is subtracted: 20 / 2 and 21 / 2 both give 18 - 10 = 8,
  // and 13 / 2 gives 14 - 6 = 8.
  EXPECT_EQ(CaptionPosition(inner, {20, 13}, false), (Point{8, 8}));
  EXPECT_EQ(CaptionPosition(inner, {21, 13}, false), (Point{8, 8}));
  EXPECT_EQ(CaptionPosition(inner, {20, 13}, true), (Point{9, 9}));
  // Wider than the button: starts left of it.
  EXPECT_EQ(CaptionPosition({2, 2, 12, 12}, {31, 13}, false), (Point{-8, 1}));
}

// Longer captions are cut, not refused; 260 is the first length to lose a character.
TEST(CaptionLength, KeepsAtMost259Characters) {
  EXPECT_EQ(CaptionLength(0), 0);
  EXPECT_EQ(CaptionLength(259), 259);
  EXPECT_EQ(CaptionLength(260), 259);
  EXPECT_EQ(CaptionLength(5000), 259);
}

}  // namespace
}  // namespace corvel
