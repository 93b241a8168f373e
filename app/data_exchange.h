// Moving values between the window's controls and the dialog's fields, with the number text
// (text/number_text.h) for unsigned and float fields and the range and length rules.
//
// A read stops at the first refused field, after its prompt and with the focus on that control.
// What the fields hold then: those before it their new values; the refused one its new value
// when it broke a range or length rule, its old value when its text was not a number; those
// after it their old values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_services.h"
#include "profile/profile.h"
#include "text/number_text.h"

namespace corvel {

// One pass of the exchange in one direction. Each call exchanges one field; once a read has
// failed, the calls after it do nothing.
class DataExchange {
 public:
  DataExchange(WindowServices& window, bool saveAndValidate, std::string_view appName)
      : window(window), saveAndValidate(saveAndValidate), appName(appName) {}

  bool SaveAndValidate() const { return saveAndValidate; }
  bool Failed() const { return failed; }
  // Limits the pass to these controls; the calls for any other control do nothing.
  void OnlyControls(std::span<const ControlId> ids) { only.emplace(ids.begin(), ids.end()); }

  // A text field, with a length rule when maxChars is given.
  void Text(ControlId id, std::string& value, std::optional<std::size_t> maxChars = {});
  // An unsigned field, with an inclusive range rule when given.
  void Unsigned(ControlId id, std::uint32_t& value, std::optional<std::uint32_t> min = {},
                std::optional<std::uint32_t> max = {});
  void Unsigned(ControlId id, std::uint32_t& value, ValueRange<std::uint32_t> range) {
    Unsigned(id, value, range.min, range.max);
  }
  void Float(ControlId id, float& value, float min, float max);
  void Float(ControlId id, float& value, ValueRange<float> range) {
    Float(id, value, range.min, range.max);
  }
  // The group's check box: ticked when the set holds the group.
  void Check(SettingsGroupSet& ticked, SettingsGroup group);

 private:
  bool Skip(ControlId id) const;
  void Fail(ControlId id, const std::string& prompt);

  WindowServices& window;
  bool saveAndValidate;
  std::string_view appName;
  bool failed = false;
  std::optional<std::vector<ControlId>> only;
};

}  // namespace corvel
