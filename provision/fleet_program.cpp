/*
 * Loads and cross-checks what a provisioning run needs, then runs the fleet on the Qt event loop
 * and returns its exit status. LoadInput comes first; its ProvisionInput must stay alive through
 * RunFleet, because the device-ID lookup refers to the map inside it. RunFleet opens the report
 * and the traces before any port, so an unwritable file ends the run before a tracker is touched.
 */
#include "provision/fleet_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "profile/profile_file.h"
#include "profile/profile_steps.h"
#include "provision/fleet_run.h"
#include "provision/interrupts.h"
#include "provision/profile_privacy.h"
#include "session/device_id_map_file.h"

namespace corvel {
namespace {

void PrintErrors(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

// Stops at the first stage that fails: profile, map, the two together, then the sharing of one
// device ID. The later checks rely on a profile and map that have already been accepted.
std::optional<ProvisionInput> LoadInput(const ProvisionCommandLine& line) {
  ProfileResult profile = ReadProfile(line.profile);
  if (!profile.Ok()) {
    PrintErrors(profile.errors);
    return std::nullopt;
  }
  // Said in every mode, --quiet or not: the file stays open to others until someone acts.
  const auto openToOthers = OpenProfileWarning(QFile::encodeName(line.profile).toStdString(),
                                               line.profile.toStdString(), profile.profile);
  // A warning only; loading goes on.
  if (openToOthers) PrintErrors({*openToOthers});
  ProvisionInput loaded{std::move(profile.profile), std::nullopt};
  if (!line.deviceIds.isEmpty()) {
    DeviceIdMapResult map = ReadDeviceIdMap(line.deviceIds);
    if (!map.Ok()) {
      PrintErrors(map.errors);
      return std::nullopt;
    }
    loaded.deviceIds = std::move(map.deviceIds);
  }
  const auto clash = CheckDeviceIdSources(line.profile.toStdString(), loaded.profile,
                                          line.deviceIds.toStdString());
  if (clash) {
    PrintErrors({*clash});
    return std::nullopt;
  }
  // --check sends to no tracker at all.
  const DeviceIdReach reach{
      !line.deviceIds.isEmpty(),
      line.action == ProvisionCommandLine::Action::Watch || line.ports.size() > 1,
      line.sameDeviceId};
  if (const auto shared = CheckSharedDeviceId(line.profile.toStdString(), loaded.profile, reach)) {
    PrintErrors({*shared});
    return std::nullopt;
  }
  return loaded;
}

DeviceIdLookup LookupIn(const std::optional<DeviceIdMap>& deviceIds) {
  // An empty function, not one that finds nothing: callers can test whether there is a map.
  if (!deviceIds) return {};
  // The lambda keeps this reference, so the optional must not be moved, reset or destroyed while
  // the lookup is in use. The ID itself is returned as a copy.
  const DeviceIdMap& map = *deviceIds;
  return [&map](std::string_view imei) -> std::optional<std::string> {
    const auto found = map.find(imei);
    if (found == map.end()) return std::nullopt;
    return found->second;
  };
}

RecordStamp StampOf(const ProvisionCommandLine& line) {
  RecordStamp stamp{StationName(line.history).toStdString(),
                    QFileInfo(line.profile).fileName().toStdString(),
                    {}};
  if (!line.history.operatorName.isEmpty())
    stamp.operatorName = line.history.operatorName.toStdString();
  return stamp;
}

int RunFleet(const ProvisionCommandLine& line, const ProvisionInput& input, SessionHistory* history,
             TrackerLabels* labels) {
  auto steps = StepsFor(input.profile);
  if (!steps) return EXIT_USAGE;  // the rules have passed it: cannot happen

  QFile report;
  const bool toFile = !line.report.isEmpty();
  if (toFile) {
    report.setFileName(line.report);
  }
  // Truncate discards an earlier report of the same name. Without a report path the JSON lines go
  // to standard output, while messages use standard error.
  const bool opened = toFile ? report.open(QIODevice::WriteOnly | QIODevice::Truncate)
                             : report.open(stdout, QIODevice::WriteOnly);
  if (!opened) {
    std::fprintf(stderr, "corvel-provision: cannot write the report %s: %s\n",
                 qPrintable(line.report), qPrintable(report.errorString()));
    return EXIT_USAGE;
  }

  FleetPlan plan;
  plan.ports = line.ports;
  plan.steps = std::move(*steps);
  plan.deviceIdFor = LookupIn(input.deviceIds);
  plan.traceDir = line.traceDir;
  plan.quiet = line.quiet;
  plan.history = history;
  plan.stamp = StampOf(line);
  plan.labels = labels;

  FleetRun fleet(std::move(plan), report);
  std::string error;
  // Must come before Start, which hands the trace files over to the ports.
  if (!fleet.PrepareTraces(error)) {
    std::fprintf(stderr, "corvel-provision: %s\n", error.c_str());
    return EXIT_USAGE;
  }
  CatchInterrupts(fleet, [&fleet] { fleet.Interrupt(); });
  // Stays 1, a failure, if the event loop ends before the fleet has reported its status.
  int status = 1;
  // Start waits until the loop is running. QCoreApplication::exit has no effect before exec, so a
  // fleet that ended at once inside Start would otherwise leave exec running for good.
  QTimer::singleShot(0, &fleet, [&] {
    fleet.Start([&status](int exitStatus) {
      status = exitStatus;
      QCoreApplication::exit(exitStatus);
    });
  });
  QCoreApplication::exec();
  return status;
}

}  // namespace corvel
