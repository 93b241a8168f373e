// What every corvel-provision run shares, on each platform: the profile and device-ID map read
// and checked, and the fleet of ports run on the event loop until every tracker has ended.
#pragma once

#include <optional>

#include "profile/profile.h"
#include "provision/provision_command_line.h"
#include "session/device_id_map.h"
#include "session/session_history.h"
#include "session/session_record.h"
#include "session/tracker_labels.h"
#include "session/tracker_session.h"

namespace corvel {

// A usage, profile, device-ID file or history error: nothing is opened or sent.
inline constexpr int EXIT_USAGE = 2;

struct ProvisionInput {
  Profile profile;
  std::optional<DeviceIdMap> deviceIds;
};

// The profile and the device-ID map, checked; none, the messages on standard error, when refused.
std::optional<ProvisionInput> LoadInput(const ProvisionCommandLine& line);

// The device ID for an IMEI from the map; no lookup without a map. `deviceIds` outlives it.
DeviceIdLookup LookupIn(const std::optional<DeviceIdMap>& deviceIds);

// What every record of the run carries: the station's name and the profile's file name.
RecordStamp StampOf(const ProvisionCommandLine& line);

// Every PORT configured at once until each has ended (Ctrl+C ends them as interrupted) and each
// report line is out, each session recorded in `history` and each tracker configured given a
// label by `labels` unless they are null. The exit status: 0 every tracker configured or skipped,
// 1 any failed, EXIT_USAGE when the report or a trace cannot be written.
int RunFleet(const ProvisionCommandLine& line, const ProvisionInput& input, SessionHistory* history,
             TrackerLabels* labels);

}  // namespace corvel
