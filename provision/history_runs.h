// The fleet run of corvel-provision with its provisioning history, on every platform, and the
// history's opening and closing that the station's run (--watch) shares.
#pragma once

#include <memory>

#include "history/history.h"
#include "provision/fleet_program.h"

namespace corvel {

// The fleet run, every session recorded in the history unless --no-history, labels made by
// `labels` unless it is null; EXIT_USAGE when the history cannot be used.
int RunRecorded(const ProvisionCommandLine& line, const ProvisionInput& input,
                TrackerLabels* labels);

// The history, unless --no-history; false (the reason told) when it cannot be used.
bool OpenHistory(const ProvisionCommandLine& line, std::unique_ptr<History>& history);

// The end of a run: the database given its chance, and what still waits said.
void FinishHistory(const ProvisionCommandLine& line, History* history);

}  // namespace corvel
