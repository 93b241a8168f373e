/*
 * Turns the text of profile values into typed values, and words the rules that refusals quote. A
 * reader gives the same nullopt for malformed and for out-of-range text; the rule functions build
 * their sentence from a range or length of the same kind. Numbers go through the shared readers of
 * text/number_text.h, while the address and word forms are checked here. FormatNumberExactly goes
 * the other way and tries its own text on ReadFloat.
 */
#include "profile/value_rules.h"

#include <algorithm>
#include <charconv>

#include "text/number_text.h"

namespace corvel {

std::optional<std::uint32_t> ReadWhole(std::string_view text, ValueRange<std::uint32_t> range) {
  // Beyond what the reader looks at, text would be silently ignored.
  if (text.size() > NUMBER_TEXT_MAX) return std::nullopt;
  const auto value = ReadUnsigned(text);
  if (!value || *value < range.min || *value > range.max) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> ReadPort(std::string_view text) {
  const auto value = ReadWhole(text, PORT_RANGE);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::optional<float> ReadNumber(std::string_view text, ValueRange<float> range) {
  if (text.size() > NUMBER_TEXT_MAX) return std::nullopt;
  const auto value = ReadFloat(text);
  // Asks whether the value is inside and negates that, so NaN is refused: each comparison with NaN
  // is false, and a test for "below or above" would let it through.
  if (!value || !(*value >= range.min && *value <= range.max)) return std::nullopt;
  return value;
}

std::optional<Ipv4Octets> ReadIpv4(std::string_view text) {
  text = TrimBlanks(text);
  Ipv4Octets ip{};
  for (std::size_t part = 0; part < ip.size(); ++part) {
    if (part > 0) {
      if (!text.starts_with('.')) return std::nullopt;
      text.remove_prefix(1);
    }
    // Counting stops at 4, which is enough to refuse a part such as "1234".
    std::size_t digits = 0;
    while (digits < text.size() && digits <= 3 && IsDigit(text[digits])) ++digits;
    // "010" would be octal to some readers and decimal to others: neither is guessed.
    if (digits == 0 || digits > 3 || (digits > 1 && text.front() == '0')) return std::nullopt;
    // One to three digits get this far, so the value is at most 999 and from_chars can neither
    // fail nor overflow.
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    ip[part] = static_cast<std::uint8_t>(value);
    text.remove_prefix(digits);
  }
  // Text after the fourth part refuses the whole address, such as the ".5" of "1.2.3.4.5".
  if (!text.empty()) return std::nullopt;
  return ip;
}

std::optional<std::size_t> ReadWordOf(std::string_view text, std::string_view first,
                                      std::string_view second) {
  text = TrimBlanks(text);
  // Only this copy is lowered, and only A to Z, whatever the locale. `first` and `second` must be
  // given in lower case, or they cannot match.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (lower == first) return 0;
  if (lower == second) return 1;
  return std::nullopt;
}

std::optional<std::string> ReadDigits(std::string_view text, std::size_t length) {
  if (!IsDigits(text, length)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> ReadTextOfLength(std::string_view text, std::size_t min,
                                            std::size_t max) {
  if (text.size() < min || text.size() > max) return std::nullopt;
  return std::string(text);
}

std::string WholeNumberRule(ValueRange<std::uint32_t> range) {
  return "must be a whole number from " + FormatUnsigned(range.min) + " to " +
         FormatUnsigned(range.max);
}

std::string NumberRule(ValueRange<float> range) {
  return "must be a number from " + FormatFloat(range.min) + " to " + FormatFloat(range.max);
}

std::string LengthRule(std::size_t min, std::size_t max) {
  // Tested before the others, which would print npos as a huge number.
  if (max == std::string_view::npos) return "must not be empty";
  if (min == max) return "must be exactly " + std::to_string(max) + " characters";
  if (min == 0) return "must be at most " + std::to_string(max) + " characters";
  return "must be " + std::to_string(min) + " to " + std::to_string(max) + " characters";
}

std::string DigitsRule(std::size_t length) {
  return "must be exactly " + std::to_string(length) + " digits";
}

std::string FormatNumberExactly(float value) {
  if (value == 0.0f) return "0";  // never "-0", which the reader refuses
  std::string text = FormatFloat(value);
  // A text that reads back as another number, or is refused, compares unequal and falls through to
  // the longer form.
  if (ReadFloat(text) == value) return text;
  // Six digits are not enough for this one: the shortest text that reads back exactly.
  char buffer[32];
  // Without a precision, to_chars writes the shortest exact text, which fits 32 bytes for any
  // float. It adds no terminator, so the end pointer gives the length.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace corvel
