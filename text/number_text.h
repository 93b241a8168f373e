// Number text: the readers that turn an operator's text into a number, the formats that write a
// number back, and the prompts for a refused one. The window's data exchange and the profile
// reader both use them; they know no window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// At most this many characters of a number's text are looked at.
inline constexpr std::size_t NUMBER_TEXT_MAX = 31;

// The text without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// Decimal digits with an optional plus sign, blanks and tabs around; saturates at 4294967295.
std::optional<std::uint32_t> ReadUnsigned(std::string_view text);
// A decimal number with optional sign, fraction and exponent, blanks and tabs around.
std::optional<float> ReadFloat(std::string_view text);

// A decimal digit, 0 to 9 (never a locale's other digits).
bool IsDigit(char c);
// True when the text is exactly `length` decimal digits and nothing else (an IMEI, a device ID).
bool IsDigits(std::string_view text, std::size_t length);

std::string FormatUnsigned(std::uint32_t value);  // "%u"
std::string FormatFloat(float value);             // "%.*g" with 6 significant digits
// An IPv4 address as a.b.c.d, each part in decimal.
std::string FormatIpv4(const std::array<std::uint8_t, 4>& octets);

std::string PromptNotUnsigned();
std::string PromptUnsignedRange(std::uint32_t min, std::uint32_t max);
std::string PromptNotFloat();
std::string PromptFloatRange(float min, float max);
std::string PromptMaxChars(std::size_t max);

}  // namespace corvel
