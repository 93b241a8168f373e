// The device-ID map of `--device-ids FILE`: which device ID each tracker gets, by the IMEI it
// reports. The file is CSV, one `imei,device_id` line per tracker:
//
//   imei,device_id            <- a header, allowed as the first line that is not blank
//   356938035643809,80571924603
//
// Blanks and tabs around a field, a field in double quotes, blank lines, Windows line ends and a
// UTF-8 byte-order mark (what spreadsheets write) are all taken. An IMEI is exactly 15 digits and
// a device ID exactly 11; neither may appear twice. A refused line is named by its number.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile.h"

namespace corvel {

using DeviceIdMap = std::map<std::string, std::string, std::less<>>;  // IMEI -> device ID

struct DeviceIdMapResult {
  DeviceIdMap deviceIds;            // meaningful only when Ok()
  std::vector<std::string> errors;  // "ids.csv:7: ...", at most REFUSALS_SHOWN_MAX and a count
  bool Ok() const { return errors.empty(); }
};

// `fileName` is put in front of every message, as the user named the file.
DeviceIdMapResult ParseDeviceIdMap(std::string_view fileName, std::string_view text);

// Where the trackers' device IDs come from, checked before any port is opened: a profile's
// device_id beside a map (which one should win?) is refused, and so is a profile that names no
// group when no map gives device IDs either (there would be nothing to send). `deviceIdsName` is
// the map's file name, empty without one. Returns the message, or nullopt when all is well.
std::optional<std::string> CheckDeviceIdSources(std::string_view profileName,
                                                const Profile& profile,
                                                std::string_view deviceIdsName);

// What a run does with a profile's device_id, as its command line says.
struct DeviceIdReach {
  bool mapGiven = false;      // --device-ids FILE
  bool manyTrackers = false;  // more than one PORT, or a station
  bool sameIdWanted = false;  // --same-device-id
};

// Trackers sharing a device ID are one device to the tracking server, so a profile's device_id
// goes to one tracker only unless the operator says every tracker must have it. Checked before
// any port, history or watch is opened. Returns the message, or nullopt when all is well.
std::optional<std::string> CheckSharedDeviceId(std::string_view profileName, const Profile& profile,
                                               DeviceIdReach reach);

}  // namespace corvel
