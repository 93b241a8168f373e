#include "label/label_layout.h"

#include <algorithm>
#include <cmath>

namespace corvel {
namespace {

constexpr double MM_PER_INCH = 25.4;
// Kept clear along the edges: label printers leave about this much unprinted. Quiet zones may
// reach into it, being blank themselves.
constexpr double MARGIN_MM = 1.5;
constexpr double GAP_MM = 0.5;
// The device ID stands out: its capitals and digits are half as tall again as the other text's.
constexpr double LARGE_TEXT = 1.5;
// Bars at least 15% as tall as the symbol is long, the usual rule for a hand scanner's sweep;
// room to spare makes them taller, up to half their length.
constexpr double BAR_HEIGHT_RATIO = 0.15;
constexpr double BAR_HEIGHT_MAX_RATIO = 0.5;
constexpr double MAX_SCALE = 16;
constexpr int SCALE_STEPS = 40;
// "2026-12-15"
constexpr double DATE_ADVANCE = 8 * LabelFace::DIGIT_ADVANCE + 2 * LabelFace::HYPHEN_ADVANCE;
constexpr int IMEI_DIGITS = 15;

double ExactDots(double mm) {
  return mm * LABEL_DPI / MM_PER_INCH;
}
int CeilDots(double dots) {
  return static_cast<int>(std::ceil(dots - 1e-9));
}

// Modules grow with the label in whole steps, never below the minimum rounded up to a step.
int ModuleDots(double scale, double minimumMm) {
  const double least = ExactDots(minimumMm) / MODULE_STEP_DOTS;
  const int steps =
      std::max(static_cast<int>(std::ceil(least - 1e-9)), static_cast<int>(scale * least));
  return steps * MODULE_STEP_DOTS;
}

// The font's em for a capital height, and the lines it takes: whole dots above the baseline and
// below it, so that the baseline falls on a dot.
int PixelSizeFor(int capDots) {
  return CeilDots(capDots / LabelFace::CAP_HEIGHT);
}
int LineHeight(int pixelSize) {
  return CeilDots(pixelSize * LabelFace::ASCENT) + CeilDots(pixelSize * LabelFace::DESCENT);
}
int DigitsHeight(int pixelSize) {
  return CeilDots(pixelSize * LabelFace::DIGIT_TOP) + CeilDots(pixelSize * LabelFace::DIGIT_BOTTOM);
}

// Every length of the label at one scale (1: the minima), and the page it needs.
struct Measures {
  int margin = 0;
  int gap = 0;
  int code128Module = 0;
  int qrModule = 0;
  int textSize = 0;   // em, in dots
  int largeSize = 0;  // the device ID's
  int barHeight = 0;
  int qrSide = 0;
  int qrQuiet = 0;
  int qrInkX = 0;  // and y
  int textX = 0;
  int columnWidth = 0;
  int columnHeight = 0;
  int imeiWidth = 0;
  int barsTop = 0;
  int needWidth = 0;
  int needHeight = 0;
};

Measures Measure(double scale, const LabelSymbols& symbols) {
  Measures m;
  m.margin = CeilDots(ExactDots(MARGIN_MM));
  m.gap = CeilDots(scale * ExactDots(GAP_MM));
  m.code128Module = ModuleDots(scale, CODE128_MODULE_MIN_MM);
  m.qrModule = ModuleDots(scale, QR_MODULE_MIN_MM);
  const double capDots = scale * ExactDots(TEXT_MIN_MM);
  m.textSize = PixelSizeFor(CeilDots(capDots));
  m.largeSize = PixelSizeFor(CeilDots(capDots * LARGE_TEXT));
  m.barHeight = CeilDots(BAR_HEIGHT_RATIO * symbols.code128Modules * m.code128Module);

  m.qrSide = symbols.qrModules * m.qrModule;
  m.qrQuiet = QR_QUIET_MODULES * m.qrModule;
  m.qrInkX = std::max(m.margin, m.qrQuiet);
  m.textX = m.qrInkX + m.qrSide + m.qrQuiet;
  m.columnWidth = CeilDots(std::max(DEVICE_ID_DIGITS * LabelFace::BOLD_DIGIT_ADVANCE * m.largeSize,
                                    DATE_ADVANCE * m.textSize));
  // The date is digits and hyphens: its line needs no room for accents or descenders.
  m.columnHeight = LineHeight(m.largeSize) + 2 * LineHeight(m.textSize) + DigitsHeight(m.textSize);
  m.imeiWidth = CeilDots(IMEI_DIGITS * LabelFace::DIGIT_ADVANCE * m.textSize);

  const int code128Width = (symbols.code128Modules + 2 * CODE128_QUIET_MODULES) * m.code128Module;
  m.needWidth =
      std::max({m.textX + m.columnWidth + m.margin, code128Width, m.imeiWidth + 2 * m.margin});
  // The column starts level with the QR code's top; the bars below both, clear of the QR code's
  // quiet zone.
  m.barsTop = std::max(m.qrInkX + m.qrSide + m.qrQuiet, m.qrInkX + m.columnHeight + m.gap);
  m.needHeight = m.barsTop + m.barHeight + m.gap + DigitsHeight(m.textSize) + m.margin;
  return m;
}

bool Fits(const Measures& m, int width, int height) {
  return m.needWidth <= width && m.needHeight <= height;
}

// A line of any text, or of digits only (their ink is lower than accents and ends at the
// baseline but for the round digits' overshoot).
TextPlace Line(int x, int y, int width, int pixelSize, bool digits) {
  TextPlace line;
  line.box = {x, y, width, digits ? DigitsHeight(pixelSize) : LineHeight(pixelSize)};
  line.pixelSize = pixelSize;
  line.baseline = y + CeilDots(pixelSize * (digits ? LabelFace::DIGIT_TOP : LabelFace::ASCENT));
  return line;
}

LabelLayout Place(const Measures& m, const LabelSymbols& symbols, int width, int height) {
  LabelLayout layout;
  layout.width = width;
  layout.height = height;
  layout.margin = m.margin;

  // Room to spare down the page makes the bars taller; what is left centres the whole.
  const int spareHeight = height - m.needHeight;
  const int barsLength = symbols.code128Modules * m.code128Module;
  const int barHeight =
      std::max(m.barHeight,
               std::min(m.barHeight + spareHeight, CeilDots(BAR_HEIGHT_MAX_RATIO * barsLength)));
  const int top = (spareHeight - (barHeight - m.barHeight)) / 2;

  layout.qr.module = m.qrModule;
  layout.qr.ink = {m.qrInkX, top + m.qrInkX, m.qrSide, m.qrSide};
  layout.qr.quiet = {m.qrInkX - m.qrQuiet, top + m.qrInkX - m.qrQuiet, m.qrSide + 2 * m.qrQuiet,
                     m.qrSide + 2 * m.qrQuiet};

  const int columnWidth = width - m.margin - m.textX;
  const int y = top + m.qrInkX;
  layout.deviceId = Line(m.textX, y, columnWidth, m.largeSize, false);
  layout.deviceId.bold = true;
  layout.profile = Line(m.textX, layout.deviceId.box.Bottom(), columnWidth, m.textSize, false);
  layout.date = Line(m.textX, layout.profile.box.Bottom(), columnWidth, m.textSize, true);
  layout.station = Line(m.textX, layout.date.box.Bottom(), columnWidth, m.textSize, false);

  const int codeQuiet = CODE128_QUIET_MODULES * m.code128Module;
  const int barsX = (width - barsLength) / 2;
  const int barsY = top + m.barsTop;
  layout.code128.module = m.code128Module;
  layout.code128.ink = {barsX, barsY, barsLength, barHeight};
  layout.code128.quiet = {barsX - codeQuiet, barsY, barsLength + 2 * codeQuiet, barHeight};

  // The digits are centred under the bars, which may be narrower than they are.
  const int digitsWidth = std::max(barsLength, m.imeiWidth);
  layout.imei = Line((width - digitsWidth) / 2, layout.code128.ink.Bottom() + m.gap, digitsWidth,
                     m.textSize, true);
  layout.imei.centred = true;
  return layout;
}

}  // namespace

int DotsOf(double mm) {
  return static_cast<int>(std::floor(ExactDots(mm) + 1e-6));
}

double MmOf(int dots) {
  return dots * MM_PER_INCH / LABEL_DPI;
}

std::optional<LabelLayout> LayOutLabel(const LabelSize& size, const LabelSymbols& symbols) {
  const int width = DotsOf(size.widthMm);
  const int height = DotsOf(size.heightMm);
  if (symbols.code128Modules <= 0 || symbols.qrModules <= 0) return std::nullopt;
  if (!Fits(Measure(1, symbols), width, height)) return std::nullopt;
  // Every length grows with the scale, never shrinks: the largest scale that fits is found by
  // halving the interval between one that fits and one that does not.
  double fits = 1;
  double fails = MAX_SCALE;
  if (Fits(Measure(fails, symbols), width, height)) {
    fits = fails;
  } else {
    for (int i = 0; i < SCALE_STEPS; ++i) {
      const double middle = (fits + fails) / 2;
      (Fits(Measure(middle, symbols), width, height) ? fits : fails) = middle;
    }
  }
  return Place(Measure(fits, symbols), symbols, width, height);
}

LabelSize SmallestLabel(const LabelSymbols& symbols) {
  const Measures least = Measure(1, symbols);
  const auto onGrid = [](int dots) { return std::ceil(MmOf(dots) * 2 - 1e-9) / 2; };
  return {onGrid(least.needWidth), onGrid(least.needHeight)};
}

std::optional<std::string> LabelSizeRefusal(const LabelSize& size) {
  if (LayOutLabel(size, WORST_CASE_SYMBOLS)) return std::nullopt;
  return "--label-size " + LabelSizeText(size) + ": a label must be at least " +
         LabelSizeText(SmallestLabel(WORST_CASE_SYMBOLS)) +
         " mm to hold its barcodes readably (Code 128 modules of 0.25 mm, QR modules of 0.4 mm, "
         "text of 2 mm)";
}

}  // namespace corvel
