// Moving values between the window's controls and the dialog's fields: the writing formats, the
// reading rules for unsigned and float fields, the range and length rules and their prompts.
//
// A read stops at the first refused field, after its prompt and with the focus on that control.
// What the fields hold then: those before it their new values; the refused one its new value
// when it broke a range or length rule, its old value when its text was not a number; those
// after it their old values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/window_services.h"

namespace corvel {

// At most this many characters of a number's text are looked at.
inline constexpr std::size_t NUMBER_TEXT_MAX = 31;

// The text without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// Decimal digits with an optional plus sign, blanks and tabs around; saturates at 4294967295.
std::optional<std::uint32_t> ReadUnsigned(std::string_view text);
// A decimal number with optional sign, fraction and exponent, blanks and tabs around.
std::optional<float> ReadFloat(std::string_view text);

std::string FormatUnsigned(std::uint32_t value);  // "%u"
std::string FormatFloat(float value);             // "%.*g" with 6 significant digits

std::string PromptNotUnsigned();
std::string PromptUnsignedRange(std::uint32_t min, std::uint32_t max);
std::string PromptNotFloat();
std::string PromptFloatRange(float min, float max);
std::string PromptMaxChars(std::size_t max);

// One pass of the exchange in one direction. Each call exchanges one field; once a read has
// failed, the calls after it do nothing.
class DataExchange {
 public:
  DataExchange(WindowServices& window, bool saveAndValidate, std::string_view appName)
      : window_(window), saveAndValidate_(saveAndValidate), appName_(appName) {}

  bool SaveAndValidate() const { return saveAndValidate_; }
  bool Failed() const { return failed_; }

  // A text field, with a length rule when maxChars is given.
  void Text(ControlId id, std::string& value, std::optional<std::size_t> maxChars = {});
  // An unsigned field, with an inclusive range rule when given.
  void Unsigned(ControlId id, std::uint32_t& value, std::optional<std::uint32_t> min = {},
                std::optional<std::uint32_t> max = {});
  void Float(ControlId id, float& value, float min, float max);
  void Check(ControlId id, int& value);

 private:
  bool Skip() const { return failed_; }
  void Fail(ControlId id, const std::string& prompt);

  WindowServices& window_;
  bool saveAndValidate_;
  std::string_view appName_;
  bool failed_ = false;
};

}  // namespace corvel
