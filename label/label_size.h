// A label's size in millimetres, as --label-size WxH gives it ("62x29", the common continuous
// roll; "100x50.5").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

struct LabelSize {
  double widthMm = 62;
  double heightMm = 29;
  bool operator==(const LabelSize&) const = default;
};

inline constexpr double LABEL_SIZE_MIN_MM = 20;
inline constexpr double LABEL_SIZE_MAX_MM = 200;

// "WxH" (x or X, each a number of millimetres with at most one decimal point, 20 to 200); nullopt
// with the reason otherwise.
std::optional<LabelSize> ParseLabelSize(std::string_view text, std::string& error);

// "62x29", "100x50.5": the way a size is written back.
std::string LabelSizeText(const LabelSize& size);

}  // namespace corvel
