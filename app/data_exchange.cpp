#include "app/data_exchange.h"

namespace corvel {

void DataExchange::Fail(ControlId id, const std::string& prompt) {
  failed_ = true;
  window_.MessageBox({prompt, appName_, {}});
  window_.FocusAndSelectAll(id);
}

void DataExchange::Text(ControlId id, std::string& value, std::optional<std::size_t> maxChars) {
  if (Skip()) return;
  if (!saveAndValidate_) {
    window_.SetText(id, value);
    if (maxChars) window_.SetTypingLimit(id, *maxChars);
    return;
  }
  value = window_.GetText(id);
  if (!maxChars) return;
  if (value.size() > *maxChars) {
    Fail(id, PromptMaxChars(*maxChars));
    return;
  }
  window_.SetTypingLimit(id, *maxChars);
}

void DataExchange::Unsigned(ControlId id, std::uint32_t& value, std::optional<std::uint32_t> min,
                            std::optional<std::uint32_t> max) {
  if (Skip()) return;
  if (!saveAndValidate_) {
    window_.SetText(id, FormatUnsigned(value));
    return;
  }
  const auto read = ReadUnsigned(window_.GetText(id));
  if (!read) {
    Fail(id, PromptNotUnsigned());
    return;
  }
  value = *read;
  if (min && max && (value < *min || value > *max)) Fail(id, PromptUnsignedRange(*min, *max));
}

void DataExchange::Float(ControlId id, float& value, float min, float max) {
  if (Skip()) return;
  if (!saveAndValidate_) {
    window_.SetText(id, FormatFloat(value));
    return;
  }
  const auto read = ReadFloat(window_.GetText(id));
  if (!read) {
    Fail(id, PromptNotFloat());
    return;
  }
  value = *read;
  // Written so that NaN could never pass, though the reader yields none.
  if (!(value >= min && value <= max)) Fail(id, PromptFloatRange(min, max));
}

void DataExchange::Check(ControlId id, int& value) {
  if (Skip()) return;
  if (!saveAndValidate_) {
    window_.SetChecked(id, value == 1);
    return;
  }
  value = window_.IsChecked(id) ? 1 : 0;
}

}  // namespace corvel
