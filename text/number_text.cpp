#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace corvel {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// The part of the text a number reader looks at: at most NUMBER_TEXT_MAX characters, blanks and
// tabs trimmed from both ends.
std::string_view NumberText(std::string_view text) {
  return TrimBlanks(text.substr(0, NUMBER_TEXT_MAX));
}

std::string FillPercents(std::string_view pattern, std::string_view first,
                         std::string_view second = {}) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out.append(pattern[i + 1] == '1' ? first : second);
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

// Length of the longest decimal-number prefix: digits, an optional point with digits, and an
// exponent only when it has digits.
std::size_t DecimalNumberLength(std::string_view s) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

std::optional<std::uint32_t> ReadUnsigned(std::string_view text) {
  const std::string_view s = NumberText(text);
  if (s.empty() || s.front() == '-') return std::nullopt;
  std::string_view digits = s;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'),
                                    std::numeric_limits<std::uint32_t>::max());
  }
  // A zero only counts when it is written as a plain 0: "+0" is not a number.
  if (value == 0 && s.front() != '0') return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<float> ReadFloat(std::string_view text) {
  const std::string_view s = NumberText(text);
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const std::size_t length = DecimalNumberLength(body);
  if (length == 0 || length != body.size()) return std::nullopt;

  double magnitude = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + length, magnitude);
  if (end != body.data() + length) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Only an exponent can push 31 characters out of range: a negative one underflows to zero.
    const auto e = body.find_first_of("eE");
    const bool underflow = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    magnitude = underflow ? 0.0 : HUGE_VAL;
  }
  const double value = negative ? -magnitude : magnitude;
  // A zero only counts when the text starts with the digit 0: "-0" and ".0" are refused.
  if (value == 0.0 && s.front() != '0') return std::nullopt;
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

bool IsDigits(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), IsDigit);
}

std::string FormatIpv4(const std::array<std::uint8_t, 4>& octets) {
  std::string text;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (i > 0) text += '.';
    text += FormatUnsigned(octets[i]);
  }
  return text;
}

std::string FormatUnsigned(std::uint32_t value) {
  return std::to_string(value);
}

std::string FormatFloat(float value) {
  // "%.*g" with 6 digits, without the C locale's say over the decimal point.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                    std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

std::string PromptNotUnsigned() {
  return "“请填入一个正整数。”";
}

std::string PromptUnsignedRange(std::uint32_t min, std::uint32_t max) {
  return FillPercents("“请填入一个在%1和%2之间的整数。”", FormatUnsigned(min), FormatUnsigned(max));
}

std::string PromptNotFloat() {
  return "请键入一个数。";
}

std::string PromptFloatRange(float min, float max) {
  return FillPercents("“请填入一个在%1和%2之间的数字。”", FormatFloat(min), FormatFloat(max));
}

std::string PromptMaxChars(std::size_t max) {
  return FillPercents("“请填入不多于%1个的字符。”", std::to_string(max));
}

}  // namespace corvel
