/*
 * Checks the names a label depends on and builds its short texts. The builders put the IMEI in as
 * it is given; only IsImei tests it, so a caller that needs 15 digits in a title or file name asks
 * it first.
 */
#include "label/label_text.h"

#include <algorithm>
#include <cstdio>

namespace corvel {

bool IsImei(std::string_view text) {
  return text.size() == 15 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsQueueName(std::string_view text) {
  constexpr std::size_t LONGEST = 127;
  constexpr std::string_view REFUSED = " /\\?#'\"";
  return !text.empty() && text.size() <= LONGEST &&
         std::all_of(text.begin(), text.end(), [REFUSED](char c) {
           // Where char is signed, a byte above 0x7f would be negative and fail the next test; as
           // unsigned it passes, so UTF-8 names are taken.
           const auto byte = static_cast<unsigned char>(c);
           return byte > 0x20 && byte != 0x7f && REFUSED.find(c) == std::string_view::npos;
         });
}

std::string LabelQrText(const LabelFacts& facts) {
  std::string text = "IMEI=" + facts.imei;
  // An ID that is present but empty still adds ";ID=".
  if (facts.deviceId) text += ";ID=" + *facts.deviceId;
  return text;
}

std::string LabelDate(std::chrono::system_clock::time_point configured) {
  // floor goes down to the day's start even before 1970, where a plain cast would round towards
  // the epoch and give the day after.
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(configured)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

std::string LabelTitle(const std::string& imei) {
  return "Corvel label " + imei;
}

std::string LabelFileName(const std::string& imei) {
  return imei + ".pdf";
}

}  // namespace corvel
