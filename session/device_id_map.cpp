/*
 * Turns CSV text into a map from IMEI to device ID, and checks whether a profile's device_id fits
 * the command line's choices. Parsing goes on past a bad line so that later ones are checked too,
 * but a single refusal empties the map. The two Check functions do not use the parser; they return
 * a message or nullopt.
 */
#include "session/device_id_map.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "profile/profile_rules.h"
#include "profile/shown_text.h"
#include "text/number_text.h"

namespace corvel {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// `lower` must already be lower case: just `text` is folded, and only its ASCII letters, as 'I'
// (73) to 'i' (105). Different lengths compare unequal.
bool EqualsNoCase(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
  });
}

// A field without the blanks around it and without one pair of double quotes around that.
std::string_view Field(std::string_view text) {
  text = TrimBlanks(text);
  // The size test keeps a lone quote from counting as both ends. Blanks inside the quotes stay and
  // later fail the digit check.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace

DeviceIdMapResult ParseDeviceIdMap(std::string_view fileName, std::string_view text) {
  DeviceIdMapResult result;
  RefusalList refusals(fileName, result.errors);
  std::map<std::string, std::size_t, std::less<>> imeiLines;
  std::map<std::string, std::size_t, std::less<>> deviceIdLines;

  if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
  bool headerAllowed = true;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // A last line without a newline gives npos, which min turns into the rest of the text; the
    // second min keeps end + 1 from passing its end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // Counted before blank lines are skipped, so messages match the file's own line numbers.
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (TrimBlanks(line).empty()) continue;

    const std::size_t comma = line.find(',');
    const bool twoFields =
        comma != std::string_view::npos && line.find(',', comma + 1) == std::string_view::npos;
    const std::string_view imei = Field(line.substr(0, comma));
    // The exchange stands first so that the first non-blank line uses up the header's chance
    // whatever it holds. The field count is tested later, so "IMEI,device_id,note" passes as a
    // header.
    if (std::exchange(headerAllowed, false) && EqualsNoCase(imei, "imei")) continue;
    if (!twoFields) {
      refusals.AddAtLine(lineNumber, "expected two fields, imei,device_id");
      continue;
    }
    const std::string_view deviceId = Field(line.substr(comma + 1));
    bool good = true;
    if (!IsDigits(imei, IMEI_LENGTH)) {
      refusals.AddAtLine(lineNumber,
                         "IMEI " + QuotedForMessage(imei) + ": must be exactly 15 digits");
      good = false;
    }
    if (!IsDigits(deviceId, DEVICE_ID_LENGTH)) {
      refusals.AddAtLine(lineNumber,
                         "device ID " + QuotedForMessage(deviceId) + ": must be exactly 11 digits");
      good = false;
    }
    if (!good) continue;
    if (const auto seen = imeiLines.find(imei); seen != imeiLines.end()) {
      refusals.AddAtLine(lineNumber, "IMEI " + std::string(imei) + ": given again (first on line " +
                                         std::to_string(seen->second) + ")");
      continue;
    }
    if (const auto seen = deviceIdLines.find(deviceId); seen != deviceIdLines.end()) {
      refusals.AddAtLine(lineNumber, "device ID " + std::string(deviceId) +
                                         ": given again (first on line " +
                                         std::to_string(seen->second) + ")");
      continue;
    }
    imeiLines.emplace(imei, lineNumber);
    deviceIdLines.emplace(deviceId, lineNumber);
    result.deviceIds.emplace(imei, deviceId);
  }
  refusals.Finish();
  // Said only when no line was refused; otherwise those messages already explain the empty map.
  if (result.Ok() && result.deviceIds.empty()) {
    refusals.AddForFile("names no tracker: no imei,device_id line");
  }
  if (!result.Ok()) result.deviceIds.clear();
  return result;
}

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

std::optional<std::string> CheckSharedDeviceId(std::string_view profileName, const Profile& profile,
                                               DeviceIdReach reach) {
  // A map ends the check here, since CheckDeviceIdSources refuses one beside a profile's
  // device_id. Many trackers with neither option set get the message.
  if (!profile.deviceId || reach.mapGiven || !reach.manyTrackers || reach.sameIdWanted) {
    return std::nullopt;
  }
  return std::string(profileName) +
         ": the profile's device_id would go to every tracker: use --device-ids FILE, or "
         "--same-device-id if every tracker must have it";
}

}  // namespace corvel
