/*
 * Reads a label's size from its WxH text and writes one back. ParseLabelSize cuts the text in two,
 * has each half read strictly and only then checks the range, so its error tells a wrong form from
 * a wrong size. LabelSizeText keeps tenths alone: a side read as 50.26 is written back as 50.3.
 */
#include "label/label_size.h"

#include <charconv>
#include <cstdio>

namespace corvel {
namespace {

// Digits with at most one decimal point, and nothing else: no sign, no exponent, no spaces.
std::optional<double> Millimetres(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  bool point = false;
  bool digit = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  // A digit must stand on both sides of the point; from_chars by itself would take ".5" and "5."
  // as well.
  if (!digit || text.front() == '.' || text.back() == '.') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LabelSize> ParseLabelSize(std::string_view text, std::string& error) {
  // Cut at the first x only: "62x29x5" leaves "29x5" as the height, which Millimetres refuses.
  const std::size_t x = text.find_first_of("xX");
  const auto width = x == std::string_view::npos ? std::nullopt : Millimetres(text.substr(0, x));
  const auto height = x == std::string_view::npos ? std::nullopt : Millimetres(text.substr(x + 1));
  if (!width || !height) {
    error = "--label-size takes WxH in millimetres, such as 62x29, not '" + std::string(text) + "'";
    return std::nullopt;
  }
  for (double side : {*width, *height}) {
    if (side < LABEL_SIZE_MIN_MM || side > LABEL_SIZE_MAX_MM) {
      error = "--label-size " + std::string(text) + ": each side is 20 to 200 mm";
      return std::nullopt;
    }
  }
  return LabelSize{*width, *height};
}

std::string LabelSizeText(const LabelSize& size) {
  const auto side = [](double mm) {
    char text[16];
    // Adding 0.5 before the cut rounds a side, never negative here, to the nearest tenth: 50.5
    // gives 505 and is written "50.5", 62 gives 620 and is written "62".
    const int tenths = static_cast<int>(mm * 10 + 0.5);
    if (tenths % 10 == 0) {
      std::snprintf(text, sizeof text, "%d", tenths / 10);
    } else {
      std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
    }
    return std::string(text);
  };
  return side(size.widthMm) + "x" + side(size.heightMm);
}

}  // namespace corvel
