// Where everything goes on a label, in the PDF's dots (LABEL_DPI), from the label's size and its
// symbols' module counts. Arithmetic only: label_page.cpp draws what this places.
//
//   ┌───────────────────────────────────────────┐
//   │  ▛▀▀▀▜  86012345678       the device ID, large
//   │  ▌QR ▐  profile.ini
//   │  ▙▄▄▄▟  2026-12-15
//   │         Station 3
//   │    ▌▌▐▌▌▐▐▌▌▐▌▌▐▐▌▌▐▌▐▌▌▐▐▌▌▐▌   the IMEI in Code 128
//   │           861234567890123        its digits
//   └───────────────────────────────────────────┘
//
// Every element keeps its minimum (Code 128 modules of 0.25 mm, QR modules of 0.4 mm, text of
// 2 mm: the height of a capital or a digit) and its quiet zone (Code 128: 10 modules left and
// right; QR: 4 modules around). A larger label scales them all up alike; its room to spare goes
// to the text column's width and the bars' height. A size that cannot hold them at their minimum
// is not laid out at all: no label is ever printed unreadable.
#pragma once

#include <optional>
#include <string>

#include "label/label_size.h"

namespace corvel {

// The PDF's resolution: the page is drawn in these dots.
inline constexpr int LABEL_DPI = 1200;
// A module is a whole number of this many dots, so that its edges fall on whole dots of a
// 300-dpi label printer (and of 600 and 1200 dpi ones) and every bar prints the same width.
inline constexpr int MODULE_STEP_DOTS = 4;

inline constexpr double CODE128_MODULE_MIN_MM = 0.25;
inline constexpr double QR_MODULE_MIN_MM = 0.4;
inline constexpr double TEXT_MIN_MM = 2;
inline constexpr int CODE128_QUIET_MODULES = 10;
inline constexpr int QR_QUIET_MODULES = 4;

// The symbols' sizes in modules: Code 128 across (quiet zones left out), QR along a side.
struct LabelSymbols {
  int code128Modules = 0;
  int qrModules = 0;
};

// The largest symbols a label must hold. A 15-digit IMEI in Code 128 is 134 modules whatever
// its digits: the start, 7 pairs of digits in code set C, a change of set and the odd digit, the
// check character (11 modules each) and the stop (13). The longest QR text, "IMEI=" + 15 digits
// + ";ID=" + 11 characters, is 35 bytes: version 3 at error correction level M, 29 modules.
inline constexpr LabelSymbols WORST_CASE_SYMBOLS{134, 29};
// The longest device ID (protocol/commands.h's DEVICE_ID_LENGTH), in digits.
inline constexpr int DEVICE_ID_DIGITS = 11;

// DejaVu Sans' proportions, per em (Bold's are the same but for its wider digits): the room the
// layout keeps for a line. label_page.cpp draws with the font itself.
struct LabelFace {
  static constexpr double UNITS = 2048;
  static constexpr double CAP_HEIGHT = 1493 / UNITS;
  static constexpr double ASCENT = 1901 / UNITS;
  static constexpr double DESCENT = 483 / UNITS;
  static constexpr double DIGIT_TOP = 1520 / UNITS;  // round digits rise above the cap height
  static constexpr double DIGIT_BOTTOM = 29 / UNITS;
  static constexpr double DIGIT_ADVANCE = 1303 / UNITS;
  static constexpr double BOLD_DIGIT_ADVANCE = 1425 / UNITS;
  static constexpr double HYPHEN_ADVANCE = 739 / UNITS;
};

struct DotRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
};

struct SymbolPlace {
  DotRect ink;     // the modules; Code 128's height is its bars'
  int module = 0;  // dots per module, across and down
  DotRect quiet;   // the ink and its quiet zone: nothing else is drawn there
};

struct TextPlace {
  DotRect box;        // the line's room: the text is shortened to its width
  int pixelSize = 0;  // the font's em, in dots
  int baseline = 0;   // y
  bool bold = false;
  bool centred = false;
};

struct LabelLayout {
  int width = 0;  // the page, in dots
  int height = 0;
  int margin = 0;  // no ink nearer the edge than this
  SymbolPlace qr;
  SymbolPlace code128;
  TextPlace deviceId;
  TextPlace profile;
  TextPlace date;
  TextPlace station;
  TextPlace imei;  // Code 128's digits, beneath its bars
};

// A length in dots, rounded down (a page has no fraction of a dot), and back.
int DotsOf(double mm);
double MmOf(int dots);

// The places of a label of `size` holding `symbols`; none when they do not fit at their minimum.
std::optional<LabelLayout> LayOutLabel(const LabelSize& size, const LabelSymbols& symbols);

// The smallest size that holds `symbols`, on a 0.5 mm grid. The layout's needs across and down
// are independent of each other, so this width is the least for any height and this height the
// least for any width: a size fits exactly when it is at least this in both.
LabelSize SmallestLabel(const LabelSymbols& symbols);

// Nullopt when `size` holds the largest symbols; otherwise the one-line reason, which names the
// smallest size that does.
std::optional<std::string> LabelSizeRefusal(const LabelSize& size);

}  // namespace corvel
