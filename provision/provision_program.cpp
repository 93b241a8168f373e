#include "provision/provision_program.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "profile/profile_file.h"
#include "profile/profile_steps.h"
#include "provision/device_id_map_file.h"
#include "provision/fleet_run.h"
#include "provision/port_list_text.h"
#include "provision/profile_privacy.h"
#include "provision/provision_command_line.h"
#include "provision/station_run.h"
#include "serial/qt_port_list.h"
#include "station/folder_watch.h"

namespace corvel {
namespace {

constexpr int EXIT_USAGE = 2;

void PrintErrors(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
}

struct Loaded {
  Profile profile;
  std::optional<DeviceIdMap> deviceIds;
};

// The profile and the device-ID map, checked; the messages on standard error when refused.
std::optional<Loaded> Load(const ProvisionCommandLine& line) {
  ProfileResult profile = ReadProfile(line.profile);
  if (!profile.Ok()) {
    PrintErrors(profile.errors);
    return std::nullopt;
  }
  // Said in every mode, --quiet or not: the file stays open to others until someone acts.
  const auto openToOthers = OpenProfileWarning(QFile::encodeName(line.profile).toStdString(),
                                               line.profile.toStdString(), profile.profile);
  if (openToOthers) PrintErrors({*openToOthers});
  Loaded loaded{std::move(profile.profile), std::nullopt};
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
  return loaded;
}

// Ctrl+C and SIGTERM reach the event loop through a pipe: the trackers still running are ended
// and reported, the ports closed.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void CatchInterrupts(QObject& owner, const std::function<void()>& interrupt) {
  if (::pipe(signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [notifier, interrupt] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
    notifier->setEnabled(false);
    interrupt();
  });
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

DeviceIdLookup LookupIn(const std::optional<DeviceIdMap>& deviceIds) {
  if (!deviceIds) return {};
  const DeviceIdMap& map = *deviceIds;
  return [&map](std::string_view imei) -> std::optional<std::string> {
    const auto found = map.find(imei);
    if (found == map.end()) return std::nullopt;
    return found->second;
  };
}

// How long the end of a run waits for the history's database to take what is queued.
constexpr std::chrono::milliseconds HISTORY_FINISH_WAIT{3000};

std::string WaitingLine(const History& history) {
  const std::size_t waiting = history.Waiting();
  const std::string place = history.Place().toStdString();
  if (waiting == 0) return "history " + place + ": every record written";
  return "history " + place + ": " + std::to_string(waiting) +
         (waiting == 1 ? " record waits" : " records wait") +
         " in the journal; written at the next start of corvel-provision or corvel-history";
}

// The history, unless --no-history; false (the reason told) when it cannot be used.
bool OpenHistory(const ProvisionCommandLine& line, std::unique_ptr<History>& history) {
  if (!line.history.enabled) return true;
  HistoryOptions options = line.history;
  options.profileName = QFileInfo(line.profile).fileName();
  std::string error;
  history = History::Open(options, error);
  if (!history) std::fprintf(stderr, "corvel-provision: %s\n", error.c_str());
  return history != nullptr;
}

// The end of a run: the database given its chance, and what still waits said.
void FinishHistory(const ProvisionCommandLine& line, History* history) {
  if (!history) return;
  history->Finish(HISTORY_FINISH_WAIT);
  if (!line.quiet || history->Waiting() > 0) {
    std::fprintf(stderr, "%s\n", WaitingLine(*history).c_str());
  }
}

int Run(const ProvisionCommandLine& line, const Loaded& loaded) {
  auto steps = StepsFor(loaded.profile);
  if (!steps) return EXIT_USAGE;  // the rules have passed it: cannot happen

  std::unique_ptr<History> history;
  if (!OpenHistory(line, history)) return EXIT_USAGE;

  QFile report;
  const bool toFile = !line.report.isEmpty();
  if (toFile) {
    report.setFileName(line.report);
  }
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
  if (loaded.deviceIds) {
    const DeviceIdMap& map = *loaded.deviceIds;
    plan.deviceIdFor = [&map](std::string_view imei) -> std::optional<std::string> {
      const auto found = map.find(imei);
      if (found == map.end()) return std::nullopt;
      return found->second;
    };
  }
  plan.traceDir = line.traceDir;
  plan.quiet = line.quiet;
  plan.history = history.get();

  FleetRun fleet(std::move(plan), report);
  std::string error;
  if (!fleet.PrepareTraces(error)) {
    std::fprintf(stderr, "corvel-provision: %s\n", error.c_str());
    return EXIT_USAGE;
  }
  CatchInterrupts(fleet, [&fleet] { fleet.Interrupt(); });
  int status = 1;
  QTimer::singleShot(0, &fleet, [&] {
    fleet.Start([&status](int exitStatus) {
      status = exitStatus;
      QCoreApplication::exit(exitStatus);
    });
  });
  QCoreApplication::exec();
  FinishHistory(line, history.get());
  return status;
}

// --watch: the station, until Ctrl+C (or its folder goes away).
int Watch(const ProvisionCommandLine& line, const Loaded& loaded) {
  auto steps = StepsFor(loaded.profile);
  if (!steps) return EXIT_USAGE;
  // A folder that cannot be watched is refused before the history is touched.
  if (!line.watchDir.isEmpty()) {
    if (const auto problem = WatchedFolderProblem(line.watchDir)) {
      std::fprintf(stderr, "corvel-provision: %s\n", problem->c_str());
      return EXIT_USAGE;
    }
  }
  std::unique_ptr<History> history;
  if (!OpenHistory(line, history)) return EXIT_USAGE;
  QFile report;
  // A station's report grows over its runs: appended to, never truncated.
  if (!line.report.isEmpty()) report.setFileName(line.report);
  const bool opened = line.report.isEmpty() ? report.open(stdout, QIODevice::WriteOnly)
                                            : report.open(QIODevice::WriteOnly | QIODevice::Append);
  if (!opened) {
    std::fprintf(stderr, "corvel-provision: cannot write the report %s: %s\n",
                 qPrintable(line.report), qPrintable(report.errorString()));
    return EXIT_USAGE;
  }
  StationPlan plan;
  plan.steps = std::move(*steps);
  plan.deviceIdFor = LookupIn(loaded.deviceIds);
  plan.watchDir = line.watchDir;
  plan.includePresent = line.includePresent;
  plan.traceDir = line.traceDir;
  plan.history = history.get();

  StationRun station(std::move(plan), report, line.quiet);
  int status = 1;
  std::string error;
  const bool started = station.Start(
      [&status](int exitStatus) {
        status = exitStatus;
        QCoreApplication::exit(exitStatus);
      },
      error);
  if (!started) {
    std::fprintf(stderr, "corvel-provision: %s\n", error.c_str());
    return EXIT_USAGE;
  }
  CatchInterrupts(station, [&station] { station.Interrupt(); });
  QCoreApplication::exec();
  FinishHistory(line, history.get());
  return status;
}

}  // namespace

int RunProvisionProgram(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const ProvisionCommandLine line = ParseProvisionCommandLine(QCoreApplication::arguments());
  switch (line.action) {
    case ProvisionCommandLine::Action::Help:
    case ProvisionCommandLine::Action::Version:
      std::fputs(line.output.c_str(), stdout);
      return 0;
    case ProvisionCommandLine::Action::Refuse:
      std::fputs(line.output.c_str(), stderr);
      return EXIT_USAGE;
    case ProvisionCommandLine::Action::ListPorts: {
      QtPortLister lister;
      for (const SystemPort& port : lister.List()) {
        std::printf("%s\n", PortListLine(port).c_str());
      }
      return 0;
    }
    case ProvisionCommandLine::Action::Check: {
      const auto loaded = Load(line);
      if (!loaded) return EXIT_USAGE;
      const auto steps = StepsFor(loaded->profile);
      std::string names;
      for (const ProfileStep& step : steps ? *steps : std::vector<ProfileStep>{}) {
        names += (names.empty() ? "" : ", ") + std::string(step.name);
      }
      if (loaded->deviceIds) {
        names = "device_id (" + std::to_string(loaded->deviceIds->size()) + " in " +
                line.deviceIds.toStdString() + ")" + (names.empty() ? "" : ", ") + names;
      }
      std::printf("%s: ok: read_info, %s\n", qPrintable(line.profile), names.c_str());
      return 0;
    }
    case ProvisionCommandLine::Action::Watch: {
      const auto loaded = Load(line);
      if (!loaded) return EXIT_USAGE;
      return Watch(line, *loaded);
    }
    case ProvisionCommandLine::Action::Run: {
      const auto loaded = Load(line);
      if (!loaded) return EXIT_USAGE;
      return Run(line, *loaded);
    }
  }
  return EXIT_USAGE;
}

}  // namespace corvel
