/*
 * Pins down how typed numbers are read and how numbers, addresses and prompts are written. The
 * readers are checked through tables that pair an input with its expected value, or with nullopt
 * where the text must be refused. The formatters are compared with the exact text they should
 * return.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace corvel {
namespace {

TEST(ReadUnsigned, FollowsTheReadingRules) {
  // In the long cases, 29 blanks leave room for two digits within the 31 characters, hence 12,
  // while 31 blanks leave no digit at all.
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"80", 80u},
      {"  80  ", 80u},
      {"\t80\t", 80u},
      {"+80", 80u},
      {"0", 0u},
      {"000", 0u},
      {" 0", 0u},
      {"4294967295", 4294967295u},
      {"4294967296", 4294967295u},            // saturates
      {"99999999999999999999", 4294967295u},  // saturates
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"+", std::nullopt},
      {"+0", std::nullopt},  // zero not written as a plain 0
      {"8 0", std::nullopt},
      {"80x", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      // Only the first 31 characters count: the 3 falls off the end.
      {std::string(29, ' ') + "123", 12u},
      {std::string(31, ' ') + "5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    // The quotes around the input make blanks visible when a case fails.
    EXPECT_EQ(ReadUnsigned(text), expected) << '"' << text << '"';
  }
}

TEST(ReadFloat, FollowsTheReadingRules) {
  const float inf = std::numeric_limits<float>::infinity();
  // Too large and too small differ: 1e400 is accepted as infinity, while 1e-400 becomes zero and
  // falls under the rule for zeros. The words nan and inf are refused, so infinity comes only from
  // overflow.
  const std::vector<std::pair<std::string, std::optional<float>>> cases = {
      {"8", 8.0f},
      {"-5.5", -5.5f},
      {" 12 ", 12.0f},
      {"-12", -12.0f},
      {"+3", 3.0f},
      {"1e1", 10.0f},
      {"1.5E+1", 15.0f},
      {"5.", 5.0f},
      {".5", 0.5f},
      {"0.0", 0.0f},
      {"0", 0.0f},
      {"1e400", inf},
      {"-1e400", -inf},
      {"-0", std::nullopt},  // a zero must start with the digit 0
      {".0", std::nullopt},
      {"+0", std::nullopt},
      {"-0.0", std::nullopt},
      {"1e-400", std::nullopt},  // underflows to zero without a leading 0
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"8 h", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ReadFloat(text), expected) << '"' << text << '"';
  }
}

TEST(FormatFloat, UsesSixSignificantDigits) {
  // The seven digits of 1234567 do not fit into six, so it is rounded and takes an exponent. Six
  // digits also hide that 0.1f is not exactly 0.1.
  const std::vector<std::pair<float, std::string>> cases = {
      {8.0f, "8"},  {-5.5f, "-5.5"}, {12.5f, "12.5"}, {0.0f, "0"}, {1234567.0f, "1.23457e+06"},
      {0.1f, "0.1"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text);
}

TEST(IsDigits, TakesExactlyThatManyAsciiDigits) {
  // Length is counted in bytes: the two-byte case has the length asked for and fails only because
  // its bytes are not ASCII digits. Empty text passes for a length of zero.
  const std::vector<std::tuple<std::string, std::size_t, bool>> cases = {
      {"80571924603", 11, true},  {"8057192460", 11, false},  {"805719246031", 11, false},
      {"8057192460a", 11, false}, {" 8057192460", 11, false}, {"", 0, true},
      {"\xD9\xA3", 2, false},     {"0000000000000", 13, true}};
  for (const auto& [text, length, digits] : cases)
    EXPECT_EQ(IsDigits(text, length), digits) << text;
}

TEST(FormatIpv4, WritesFourDecimalParts) {
  EXPECT_EQ(FormatIpv4({192, 168, 1, 10}), "192.168.1.10");
  EXPECT_EQ(FormatIpv4({0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(FormatIpv4({255, 255, 255, 255}), "255.255.255.255");
}

TEST(Prompts, FillTheirLimits) {
  EXPECT_EQ(PromptUnsignedRange(5, 1440), "“请填入一个在5和1440之间的整数。”");
  // The float limits appear without a decimal part, as FormatFloat writes whole values.
  EXPECT_EQ(PromptFloatRange(-12.0f, 12.0f), "“请填入一个在-12和12之间的数字。”");
  EXPECT_EQ(PromptMaxChars(11), "“请填入不多于11个的字符。”");
  EXPECT_EQ(PromptNotUnsigned(), "“请填入一个正整数。”");
  EXPECT_EQ(PromptNotFloat(), "请键入一个数。");
}

}  // namespace
}  // namespace corvel
