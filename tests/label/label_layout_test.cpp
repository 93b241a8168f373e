// The label's layout, without a toolkit: which sizes hold the largest symbols, the smallest one
// named, and on every size that fits the minima, the quiet zones, the page's edges and no two
// elements on one another.
#include "label/label_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace corvel {
namespace {

// Dots turned into millimetres are floating point, so a module or a text exactly on its minimum
// may come out a hair under it; this slack keeps such a layout passing.
constexpr double EPSILON_MM = 1e-9;

// Touching edges count as apart: with a.Right() at 10 and b.x at 10 the first comparison already
// holds.
bool Disjoint(const DotRect& a, const DotRect& b) {
  return a.Right() <= b.x || b.Right() <= a.x || a.Bottom() <= b.y || b.Bottom() <= a.y;
}

bool Inside(const DotRect& inner, int left, int top, int right, int bottom) {
  return inner.x >= left && inner.y >= top && inner.Right() <= right && inner.Bottom() <= bottom;
}

// Turns the font's pixel size into the height of its capitals, since that height is what the text
// minimum is held against.
double CapMm(const TextPlace& line) {
  return MmOf(line.pixelSize) * LabelFace::CAP_HEIGHT;
}

// Everything a readable label needs, on one layout.
void ExpectReadable(const LabelLayout& layout, const LabelSymbols& symbols) {
  EXPECT_GE(MmOf(layout.code128.module), CODE128_MODULE_MIN_MM - EPSILON_MM);
  EXPECT_GE(MmOf(layout.qr.module), QR_MODULE_MIN_MM - EPSILON_MM);
  EXPECT_EQ(layout.code128.module % MODULE_STEP_DOTS, 0);
  EXPECT_EQ(layout.qr.module % MODULE_STEP_DOTS, 0);

  // The symbols are their modules, and their quiet zones are the symbologies'.
  const SymbolPlace& qr = layout.qr;
  EXPECT_EQ(qr.ink.width, symbols.qrModules * qr.module);
  EXPECT_EQ(qr.ink.height, qr.ink.width);
  const int qrQuiet = QR_QUIET_MODULES * qr.module;
  EXPECT_TRUE(qr.quiet.x == qr.ink.x - qrQuiet && qr.quiet.y == qr.ink.y - qrQuiet &&
              qr.quiet.width == qr.ink.width + 2 * qrQuiet &&
              qr.quiet.height == qr.ink.height + 2 * qrQuiet);
  const SymbolPlace& bars = layout.code128;
  EXPECT_EQ(bars.ink.width, symbols.code128Modules * bars.module);
  const int barsQuiet = CODE128_QUIET_MODULES * bars.module;
  // Code 128 is read across its bars, so its quiet zone lies only left and right; top and height
  // stay those of the ink.
  EXPECT_TRUE(bars.quiet.x == bars.ink.x - barsQuiet &&
              bars.quiet.width == bars.ink.width + 2 * barsQuiet && bars.quiet.y == bars.ink.y &&
              bars.quiet.height == bars.ink.height);
  // Bars 400 dots wide must be at least 60 dots high, so that a scan line held slightly askew
  // still crosses them from end to end.
  EXPECT_GE(bars.ink.height, 0.15 * bars.ink.width);

  const std::array<const TextPlace*, 5> lines{&layout.deviceId, &layout.profile, &layout.date,
                                              &layout.station, &layout.imei};
  for (const TextPlace* line : lines) {
    EXPECT_GE(CapMm(*line), TEXT_MIN_MM - EPSILON_MM);
    // Capitals and digits stand inside their line.
    EXPECT_GE(line->baseline - LabelFace::DIGIT_TOP * line->pixelSize, line->box.y);
    EXPECT_LE(line->baseline, line->box.Bottom());
  }
  // The date and the IMEI are left out: they hold only digits and hyphens, which do not reach
  // below the baseline.
  for (const TextPlace* line : {&layout.deviceId, &layout.profile, &layout.station}) {
    EXPECT_LE(line->baseline + LabelFace::DESCENT * line->pixelSize, line->box.Bottom());
  }
  EXPECT_GT(layout.deviceId.pixelSize, layout.profile.pixelSize) << "the device ID is large";
  // The longest texts whose shortening would lose them fit their lines whole.
  EXPECT_LE(DEVICE_ID_DIGITS * LabelFace::BOLD_DIGIT_ADVANCE * layout.deviceId.pixelSize,
            layout.deviceId.box.width);
  EXPECT_LE((8 * LabelFace::DIGIT_ADVANCE + 2 * LabelFace::HYPHEN_ADVANCE) * layout.date.pixelSize,
            layout.date.box.width);
  EXPECT_LE(15 * LabelFace::DIGIT_ADVANCE * layout.imei.pixelSize, layout.imei.box.width);

  // Quiet zones on the page; ink and text clear of its edges; nothing on anything else.
  const int m = layout.margin;
  // Quiet zones are blank, so they may run into the page's margin and are held only to its edges,
  // while the ink further down must keep the margin.
  EXPECT_TRUE(Inside(qr.quiet, 0, 0, layout.width, layout.height));
  EXPECT_TRUE(Inside(bars.quiet, 0, 0, layout.width, layout.height));
  // The order matters: the two quiet zones come first, and the loop below tells them from the text
  // boxes by their index. The zones stand here instead of the ink, so that text inside a quiet
  // zone fails too.
  const std::array<DotRect, 7> taken{qr.quiet,           bars.quiet,      layout.deviceId.box,
                                     layout.profile.box, layout.date.box, layout.station.box,
                                     layout.imei.box};
  for (const DotRect& rect : {qr.ink, bars.ink}) {
    EXPECT_TRUE(Inside(rect, m, m, layout.width - m, layout.height - m));
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i >= 2) {
      EXPECT_TRUE(Inside(taken[i], m, m, layout.width - m, layout.height - m)) << i;
    }
    for (std::size_t j = i + 1; j < taken.size(); ++j) {
      EXPECT_TRUE(Disjoint(taken[i], taken[j])) << i << " and " << j;
    }
  }
}

struct SizeCase {
  const char* name;
  LabelSize size;
  bool fits;
};

// A case is known by its name, in the tests' names and their failures.
void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class LabelSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LabelSizes, HoldTheLargestSymbolsReadablyOrAreRefused) {
  const auto layout = LayOutLabel(GetParam().size, WORST_CASE_SYMBOLS);
  ASSERT_EQ(layout.has_value(), GetParam().fits);
  // Layout and refusal come from separate calls and must agree: a size has a refusal exactly when
  // it has no layout.
  EXPECT_EQ(!LabelSizeRefusal(GetParam().size), GetParam().fits);
  if (!layout) return;
  EXPECT_EQ(layout->width, DotsOf(GetParam().size.widthMm));
  EXPECT_EQ(layout->height, DotsOf(GetParam().size.heightMm));
  ExpectReadable(*layout, WORST_CASE_SYMBOLS);
}

// The refused sizes probe one side at a time. As 50x25 fits, 40x30 can fail only by its width and
// 200x22 only by its height, which puts the smallest width above 40 and at most 50 mm, and the
// smallest height above 22 and at most 25 mm. A change of the minima that leaves these ranges
// needs new cases.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelSizes,
    ::testing::Values(SizeCase{"DefaultRoll", {62, 29}, true},
                      SizeCase{"Common50x25", {50, 25}, true}, SizeCase{"Large", {100, 50}, true},
                      SizeCase{"TallRoomBelow", {62, 100}, true},
                      SizeCase{"WideLongColumn", {200, 30}, true},
                      SizeCase{"Largest", {200, 200}, true}, SizeCase{"Least", {20, 20}, false},
                      SizeCase{"TooNarrow", {40, 30}, false}, SizeCase{"TooLow", {200, 22}, false},
                      SizeCase{"NarrowAndTall", {30, 200}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabelLayout, TheSmallestSizeFitsAndHalfAMillimetreLessOnEitherSideDoesNot) {
  const LabelSize least = SmallestLabel(WORST_CASE_SYMBOLS);
  const auto layout = LayOutLabel(least, WORST_CASE_SYMBOLS);
  ASSERT_TRUE(layout);
  ExpectReadable(*layout, WORST_CASE_SYMBOLS);
  EXPECT_FALSE(LayOutLabel({least.widthMm - 0.5, least.heightMm}, WORST_CASE_SYMBOLS));
  EXPECT_FALSE(LayOutLabel({least.widthMm, least.heightMm - 0.5}, WORST_CASE_SYMBOLS));
  // The two sides' needs are independent: any size fits exactly when both are at least these,
  // however much room the other side has.
  for (double width = least.widthMm - 5; width <= least.widthMm + 5; width += 0.5) {
    // Together the loops walk 21 widths by 21 heights, up to 5 mm below and above the smallest
    // size, so a surplus on one side that paid for a lack on the other would show.
    for (double height = least.heightMm - 5; height <= least.heightMm + 5; height += 0.5) {
      const bool fits = width >= least.widthMm && height >= least.heightMm;
      EXPECT_EQ(LayOutLabel({width, height}, WORST_CASE_SYMBOLS).has_value(), fits)
          << LabelSizeText({width, height});
    }
  }
  EXPECT_FALSE(LayOutLabel({least.widthMm - 0.5, 200}, WORST_CASE_SYMBOLS));
  EXPECT_FALSE(LayOutLabel({200, least.heightMm - 0.5}, WORST_CASE_SYMBOLS));
}

TEST(LabelLayout, TheRefusalNamesTheSmallestSizeThatFits) {
  const auto refusal = LabelSizeRefusal({30, 20});
  ASSERT_TRUE(refusal);
  const std::string head = "--label-size 30x20: a label must be at least ";
  const std::string tail =
      " mm to hold its barcodes readably (Code 128 modules of 0.25 mm, QR modules of 0.4 mm, "
      "text of 2 mm)";
  ASSERT_EQ(refusal->rfind(head, 0), 0u) << *refusal;
  // Something must stand between head and tail; this also keeps the unsigned subtractions below
  // from wrapping around.
  ASSERT_GT(refusal->size(), head.size() + tail.size());
  ASSERT_EQ(refusal->substr(refusal->size() - tail.size()), tail) << *refusal;
  std::string error;
  // What is left between head and tail is parsed as a label size, so the size the message names
  // can be given back to the option as it stands.
  const auto named = ParseLabelSize(
      refusal->substr(head.size(), refusal->size() - head.size() - tail.size()), error);
  ASSERT_TRUE(named) << error;
  EXPECT_EQ(*named, SmallestLabel(WORST_CASE_SYMBOLS));
  EXPECT_TRUE(LayOutLabel(*named, WORST_CASE_SYMBOLS));
}

TEST(LabelLayout, SmallerSymbolsFitWhereTheLargestDoAndLargerLabelsScaleEverythingUp) {
  const LabelSize least = SmallestLabel(WORST_CASE_SYMBOLS);
  // A QR code of the IMEI alone is version 1, 21 modules; a short one with an ID version 2.
  for (const LabelSymbols symbols : {LabelSymbols{134, 21}, LabelSymbols{134, 25}}) {
    // The page is the smallest one for the largest symbols; fewer QR modules must not make it too
    // small, and the layout must still follow the symbols it was given.
    const auto layout = LayOutLabel(least, symbols);
    ASSERT_TRUE(layout);
    ExpectReadable(*layout, symbols);
  }
  const auto smallest = LayOutLabel(least, WORST_CASE_SYMBOLS);
  const auto large = LayOutLabel({100, 50}, WORST_CASE_SYMBOLS);
  ASSERT_TRUE(smallest && large);
  // Strictly greater: extra room has to go into larger modules, text and bars, not just into blank
  // paper.
  EXPECT_GT(large->code128.module, smallest->code128.module);
  EXPECT_GT(large->qr.module, smallest->qr.module);
  EXPECT_GT(large->profile.pixelSize, smallest->profile.pixelSize);
  EXPECT_GT(large->code128.ink.height, smallest->code128.ink.height);
  // A symbol of no modules gets no layout, even on 62x29, which holds the largest symbols.
  EXPECT_FALSE(LayOutLabel({62, 29}, {0, 29}));
}

}  // namespace
}  // namespace corvel
