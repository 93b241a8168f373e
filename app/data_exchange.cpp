/*
 * Every exchange call takes one of two paths, chosen by saveAndValidate: it writes the field into
 * its control, or it reads the control, stores the value and tests it. Skip guards the start of
 * all four calls, and Fail sets the flag that Skip looks at, so the first refusal silences the
 * rest of the pass.
 */
#include "app/data_exchange.h"

#include <algorithm>

#include "app/group_controls.h"

namespace corvel {

bool DataExchange::Skip(ControlId id) const {
  if (failed) return true;
  // Without a call to OnlyControls there is no list and nothing is filtered; an empty list filters
  // out every control.
  return only && std::find(only->begin(), only->end(), id) == only->end();
}

void DataExchange::Fail(ControlId id, const std::string& prompt) {
  failed = true;
  window.MessageBox({prompt, appName, {}});
  window.FocusAndSelectAll(id);
}

void DataExchange::Text(ControlId id, std::string& value, std::optional<std::size_t> maxChars) {
  if (Skip(id)) return;
  if (!saveAndValidate) {
    window.SetText(id, value);
    if (maxChars) window.SetTypingLimit(id, *maxChars);
    return;
  }
  value = window.GetText(id);
  if (!maxChars) return;
  // The length is the std::string's size in bytes, and the limit itself passes: with a limit of 6,
  // 6 is kept and 7 is refused.
  if (value.size() > *maxChars) {
    Fail(id, PromptMaxChars(*maxChars));
    return;
  }
  window.SetTypingLimit(id, *maxChars);
}

void DataExchange::Unsigned(ControlId id, std::uint32_t& value, std::optional<std::uint32_t> min,
                            std::optional<std::uint32_t> max) {
  if (Skip(id)) return;
  if (!saveAndValidate) {
    window.SetText(id, FormatUnsigned(value));
    return;
  }
  const auto read = ReadUnsigned(window.GetText(id));
  if (!read) {
    Fail(id, PromptNotUnsigned());
    return;
  }
  value = *read;
  // The range is tested when both bounds are given; a lone min or max tests nothing.
  if (min && max && (value < *min || value > *max)) Fail(id, PromptUnsignedRange(*min, *max));
}

void DataExchange::Float(ControlId id, float& value, float min, float max) {
  if (Skip(id)) return;
  if (!saveAndValidate) {
    window.SetText(id, FormatFloat(value));
    return;
  }
  const auto read = ReadFloat(window.GetText(id));
  if (!read) {
    Fail(id, PromptNotFloat());
    return;
  }
  value = *read;
  // Written so that NaN could never pass, though the reader yields none.
  if (!(value >= min && value <= max)) Fail(id, PromptFloatRange(min, max));
}

void DataExchange::Check(SettingsGroupSet& ticked, SettingsGroup group) {
  const ControlId id = ControlsOf(group).checkBox.id;
  if (Skip(id)) return;
  if (!saveAndValidate) {
    window.SetChecked(id, ticked.Contains(group));
    return;
  }
  ticked.Set(group, window.IsChecked(id));
}

}  // namespace corvel
