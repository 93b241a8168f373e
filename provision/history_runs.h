// The runs of corvel-provision that use the provisioning history and the station: Linux only,
// since the history needs Qt SQL and the station udev or inotify.
#pragma once

#include "provision/fleet_program.h"

namespace corvel {

// The fleet run, every session recorded in the history unless --no-history; EXIT_USAGE when the
// history cannot be used.
int RunRecorded(const ProvisionCommandLine& line, const ProvisionInput& input);

// --watch: the station, until Ctrl+C (or its folder goes away).
int Watch(const ProvisionCommandLine& line, const ProvisionInput& input);

}  // namespace corvel
