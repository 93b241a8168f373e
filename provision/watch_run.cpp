/*
 * Prepares a station run and drives it in the Qt event loop. The folder and the socket names are
 * checked first, then the history and the report are opened, and each problem on the way returns
 * EXIT_USAGE. The plan gathers all of this for StationRun, whose callback stores the exit status
 * and stops the loop.
 */
#include "provision/watch_run.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "profile/profile_steps.h"
#include "provision/history_runs.h"
#include "provision/interrupts.h"
#include "provision/station_run.h"
#include "station/socket_names_file.h"

#ifndef Q_OS_WIN
#include "station/folder_watch.h"
#endif

namespace corvel {

int Watch(const ProvisionCommandLine& line, const ProvisionInput& input, TrackerLabels* labels) {
  auto steps = StepsFor(input.profile);
  if (!steps) return EXIT_USAGE;
#ifndef Q_OS_WIN
  // A folder that cannot be watched is refused before the history is touched (the Windows
  // command line refuses --watch-dir).
  if (!line.watchDir.isEmpty()) {
    if (const auto problem = WatchedFolderProblem(line.watchDir)) {
      std::fprintf(stderr, "corvel-provision: %s\n", problem->c_str());
      return EXIT_USAGE;
    }
  }
#endif
  SocketNamesFile sockets;
  if (!line.sockets.isEmpty()) {
    sockets = ReadSocketNamesFile(line.sockets);
    if (!sockets.read.Ok()) {
      std::fprintf(stderr, "%s\n", sockets.read.error.c_str());
      return EXIT_USAGE;
    }
  }
  std::unique_ptr<History> history;
  // Opened only after the checks above, so a bad folder or socket file leaves the history
  // untouched.
  if (!OpenHistory(line, history)) return EXIT_USAGE;
  QFile report;
  // A station's report grows over its runs: appended to, never truncated.
  if (!line.report.isEmpty()) report.setFileName(line.report);
  // Without a file name the report goes to standard output, which QFile does not close when it is
  // opened from an existing handle.
  const bool opened = line.report.isEmpty() ? report.open(stdout, QIODevice::WriteOnly)
                                            : report.open(QIODevice::WriteOnly | QIODevice::Append);
  if (!opened) {
    std::fprintf(stderr, "corvel-provision: cannot write the report %s: %s\n",
                 qPrintable(line.report), qPrintable(report.errorString()));
    return EXIT_USAGE;
  }
  StationPlan plan;
  plan.steps = std::move(*steps);
  plan.deviceIdFor = LookupIn(input.deviceIds);
  plan.watchDir = line.watchDir;
  plan.includePresent = line.includePresent;
  plan.sockets = std::move(sockets.read.names);
  plan.traceDir = line.traceDir;
  // The plan holds plain pointers to the history. It is declared before the station, so it is
  // destroyed after it; the report follows the same rule.
  plan.history = history.get();
  plan.live = history.get();
  plan.stamp = StampOf(line);

  StationRun station(std::move(plan), report, line.quiet, labels);
  // Stays 1 if the loop is ended by something other than the station's callback.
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
  // The history is finished after the loop has stopped and while the station still exists. The
  // status returned is the one the callback stored, not the result of exec.
  FinishHistory(line, history.get());
  return status;
}

}  // namespace corvel
