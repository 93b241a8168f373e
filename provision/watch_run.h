// corvel-provision --watch: the station, built on station/ (udev or a watched folder on Linux,
// the registry's serial-device map on Windows).
#pragma once

#include "provision/fleet_program.h"

namespace corvel {

// The station, until Ctrl+C (or its folder goes away), each session recorded in the history
// unless --no-history, each tracker configured given a label by `labels` unless it is null.
int Watch(const ProvisionCommandLine& line, const ProvisionInput& input, TrackerLabels* labels);

}  // namespace corvel
