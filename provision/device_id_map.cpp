/*
 * Parses the text that gives each tracker, by IMEI, its own device ID, and checks that a run has
 * one usable source of device IDs. The parser goes line by line and gathers refusals instead of
 * stopping at the first, so one pass shows the operator what to correct. The outcome is all or
 * nothing: a single refusal empties the map.
 */
#include "provision/device_id_map.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "profile/profile_rules.h"
#include "profile/shown_text.h"
#include "text/number_text.h"

namespace corvel {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Compares with '0' and '9' directly, so neither the locale nor a byte above 127 can let another
// character through.
bool AllDigits(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Folds ASCII capitals in text only, so lower must already be in lower case.
bool EqualsNoCase(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
  });
}

// A field without the blanks around it and without one pair of double quotes around that.
std::string_view Field(std::string_view text) {
  text = TrimBlanks(text);
  // The size check keeps a lone quote from counting as both ends of a pair. Blanks inside the
  // quotes stay and later fail the digit check.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Writes into the caller's vector, which must outlive it. Finish is to be called once, after the
// last line.
class LineRefusals {
 public:
  LineRefusals(std::string_view fileName, std::vector<std::string>& lines)
      : fileName(fileName), lines(lines) {}

  void Add(std::size_t lineNumber, const std::string& text) {
    // Counts past the limit too, so that Finish can tell how many were left out: three over the
    // limit gives "3 more refusals not shown".
    if (count++ < REFUSALS_SHOWN_MAX) {
      lines.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + text);
    }
  }
  void AddForFile(const std::string& text) { lines.push_back(fileName + ": " + text); }

  void Finish() {
    if (count > REFUSALS_SHOWN_MAX) {
      AddForFile(std::to_string(count - REFUSALS_SHOWN_MAX) + " more refusals not shown");
    }
  }

 private:
  std::string fileName;
  std::vector<std::string>& lines;
  std::size_t count = 0;
};

}  // namespace

DeviceIdMapResult ParseDeviceIdMap(std::string_view fileName, std::string_view text) {
  DeviceIdMapResult result;
  LineRefusals refusals(fileName, result.errors);
  // These remember the line where each value was first accepted, for the "given again" messages.
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::size_t, std::less<>> imeiLines;
  std::map<std::string, std::size_t, std::less<>> deviceIdLines;

  // Left in place, the mark would become part of the first field, and a header or IMEI there would
  // not be recognised.
  if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
  bool headerAllowed = true;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline: for "ab", end is 2 and min(3, 2) removes just what is
    // there.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Blank lines count as well, so the numbers match those in a text editor.
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (TrimBlanks(line).empty()) continue;

    const std::size_t comma = line.find(',');
    const bool twoFields =
        comma != std::string_view::npos && line.find(',', comma + 1) == std::string_view::npos;
    const std::string_view imei = Field(line.substr(0, comma));
    // The first line that is not blank uses up the chance of a header, whatever it holds. Testing
    // this before twoFields lets a header have any number of columns.
    if (std::exchange(headerAllowed, false) && EqualsNoCase(imei, "imei")) continue;
    if (!twoFields) {
      refusals.Add(lineNumber, "expected two fields, imei,device_id");
      continue;
    }
    const std::string_view deviceId = Field(line.substr(comma + 1));
    bool good = true;
    if (!AllDigits(imei, IMEI_LENGTH)) {
      refusals.Add(lineNumber, "IMEI " + QuotedForMessage(imei) + ": must be exactly 15 digits");
      good = false;
    }
    if (!AllDigits(deviceId, DEVICE_ID_LENGTH)) {
      refusals.Add(lineNumber,
                   "device ID " + QuotedForMessage(deviceId) + ": must be exactly 11 digits");
      good = false;
    }
    // Both fields have been checked by now, so one line can yield two refusals.
    if (!good) continue;
    // A repeat is refused even when it names the same device ID. A refused line claims nothing:
    // after A,1 and a refused A,2, a line B,2 is still accepted.
    if (const auto seen = imeiLines.find(imei); seen != imeiLines.end()) {
      refusals.Add(lineNumber, "IMEI " + std::string(imei) + ": given again (first on line " +
                                   std::to_string(seen->second) + ")");
      continue;
    }
    if (const auto seen = deviceIdLines.find(deviceId); seen != deviceIdLines.end()) {
      refusals.Add(lineNumber, "device ID " + std::string(deviceId) +
                                   ": given again (first on line " + std::to_string(seen->second) +
                                   ")");
      continue;
    }
    imeiLines.emplace(imei, lineNumber);
    deviceIdLines.emplace(deviceId, lineNumber);
    result.deviceIds.emplace(imei, deviceId);
  }
  refusals.Finish();
  // Said only when nothing else was refused; otherwise the line refusals already explain the empty
  // map.
  if (result.Ok() && result.deviceIds.empty()) {
    refusals.AddForFile("names no tracker: no imei,device_id line");
  }
  if (!result.Ok()) result.deviceIds.clear();
  return result;
}

// An empty deviceIdsName means that no map was given. Returns the message to show, or nothing when
// the sources agree.
std::optional<std::string> CheckDeviceIdSources(std::string_view profileName,
                                                const Profile& profile,
                                                std::string_view deviceIdsName) {
  if (profile.deviceId && !deviceIdsName.empty()) {
    return std::string(profileName) +
           ": [tracker] device_id: cannot be used together with --device-ids " +
           std::string(deviceIdsName) + ", which gives each tracker its own device ID";
  }
  if (!NamesAnyGroup(profile) && deviceIdsName.empty()) {
    return std::string(profileName) + ": names no setting: [tracker] holds none of the keys " +
           "(device_id, server_ip, ...), so there is nothing to send";
  }
  return std::nullopt;
}

}  // namespace corvel
