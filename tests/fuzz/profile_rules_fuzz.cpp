// The profile rules take whatever a file holds. The input is read as lines: "[name]" opens a
// section, "key=value" is an entry (a first value byte 01, 02 or 03 makes it a list, a typed
// value or text beyond Latin-1). Whatever the rules accept must keep every value within its
// rule, build frames that fit and that the finder reads back, and write out as text that reads
// back as the same profile. Every message must be one line a terminal cannot act on. The same
// text also goes through the INI line check.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "profile/ini_line_check.h"
#include "profile/profile_rules.h"
#include "profile/profile_steps.h"
#include "protocol/frame.h"

namespace {

using corvel::EntryValueKind;

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<corvel::ProfileEntry> Entries(std::string_view text) {
  std::vector<corvel::ProfileEntry> entries;
  std::string section = "tracker";
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with('[')) {
      section = std::string(line.substr(1, line.find(']') - 1));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    corvel::ProfileEntry entry{section, std::string(line.substr(0, equals)),
                               std::string(line.substr(equals + 1)), EntryValueKind::Text};
    if (!entry.value.empty() && entry.value[0] >= 1 && entry.value[0] <= 3) {
      entry.kind = static_cast<EntryValueKind>(entry.value[0]);
      entry.value.clear();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool Digits(const std::string& text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool PlainText(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

void RequireOneSafeLine(const std::vector<std::string>& messages) {
  Require(messages.size() <= corvel::REFUSALS_SHOWN_MAX + 1);
  for (const auto& message : messages) Require(PlainText(message));
}

void RequireWithinRules(const corvel::Profile& p) {
  if (p.deviceId) Require(Digits(*p.deviceId, corvel::DEVICE_ID_LENGTH));
  if (p.dataInterval) {
    Require(p.dataInterval->minutes >= 5 && p.dataInterval->minutes <= 1440);
    Require(p.dataInterval->startTime <= 1439);
  }
  if (p.apn) Require(!p.apn->empty() && p.apn->size() <= corvel::APN_MAX && PlainText(*p.apn));
  if (p.gprsLogin) {
    const auto& [user, password] = *p.gprsLogin;
    Require(!user.empty() && !password.empty() && PlainText(user) && PlainText(password));
    Require(user.size() + password.size() <= corvel::GPRS_LOGIN_TEXT_MAX);
  }
  if (p.timeZone) Require(*p.timeZone >= -12.0f && *p.timeZone <= 12.0f);
  if (p.devicePassword) {
    Require(p.devicePassword->size() == corvel::DEVICE_PASSWORD_LENGTH &&
            PlainText(*p.devicePassword));
  }
  for (const auto& number : p.authNumbers) {
    if (number) Require(number->size() <= corvel::AUTH_NUMBER_MAX && PlainText(*number));
  }
  if (p.dns) {
    Require(!p.dns->name.empty() && p.dns->name.size() <= corvel::DNS_NAME_MAX &&
            PlainText(p.dns->name));
  }
}

void RequireFramesFit(const corvel::Profile& profile) {
  const auto steps = corvel::StepsFor(profile);
  Require(steps.has_value());
  for (const auto& step : *steps) {
    const auto& frame = step.frame;
    Require(frame.length <= corvel::FRAME_MAX);
    const auto found = corvel::FindCommandFrame(frame.View());
    Require(found && found->code == step.awaitedCode);
    Require(std::size_t{frame.length} == found->payloadLength + corvel::FRAME_OVERHEAD);
    Require(std::equal(found->Payload().begin(), found->Payload().end(), frame.bytes.begin() + 4));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RequireOneSafeLine(corvel::IniLineFaults("fuzz.ini", text));

  const corvel::ProfileResult result = corvel::ProfileFromEntries("fuzz.ini", Entries(text));
  RequireOneSafeLine(result.errors);
  if (!result.Ok()) return 0;

  RequireWithinRules(result.profile);
  RequireFramesFit(result.profile);

  std::vector<corvel::ProfileEntry> written;
  for (const auto& [key, value] : corvel::ProfileKeyValues(result.profile)) {
    written.push_back({"tracker", key, value, EntryValueKind::Text});
  }
  const corvel::ProfileResult back = corvel::ProfileFromEntries("fuzz.ini", written);
  Require(back.Ok() && back.profile == result.profile);
  return 0;
}
