// The readers of a profile's values and the words of their rules: a value's text becomes the
// value, or nullopt when its rule refuses it. A group's row picks the readers of its keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profile/profile.h"

namespace corvel {

// A whole number within `range`, through the window's number reader (blanks and tabs around).
std::optional<std::uint32_t> ReadWhole(std::string_view text, ValueRange<std::uint32_t> range);
std::optional<std::uint16_t> ReadPort(std::string_view text);
// A number within `range`, through the window's number reader.
std::optional<float> ReadNumber(std::string_view text, ValueRange<float> range);
// a.b.c.d: four decimal parts 0-255 without leading zeros, blanks and tabs around.
std::optional<Ipv4Octets> ReadIpv4(std::string_view text);
// One of two words, in either case, blanks and tabs around: 0 for the first, 1 for the second.
std::optional<std::size_t> ReadWordOf(std::string_view text, std::string_view first,
                                      std::string_view second);
// Exactly `length` digits.
std::optional<std::string> ReadDigits(std::string_view text, std::size_t length);
// A text of `min` to `max` bytes, taken as it is.
std::optional<std::string> ReadTextOfLength(std::string_view text, std::size_t min,
                                            std::size_t max);

// The rules in words, as a refusal says them: "must be ...".
std::string WholeNumberRule(ValueRange<std::uint32_t> range);
std::string NumberRule(ValueRange<float> range);
// `max` std::string_view::npos: no upper bound, so only "not empty" (`min` 1).
std::string LengthRule(std::size_t min, std::size_t max);
std::string DigitsRule(std::size_t length);

// A number as a file holds it: the window's format, with more digits when that would read back
// as another number.
std::string FormatNumberExactly(float value);

}  // namespace corvel
