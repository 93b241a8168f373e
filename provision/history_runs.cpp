#include "provision/history_runs.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "history/history.h"
#include "profile/profile_steps.h"
#include "provision/interrupts.h"
#include "provision/station_run.h"
#include "station/folder_watch.h"

namespace corvel {
namespace {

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
  const HistoryOptions options(line.history, "corvel-provision");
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

}  // namespace

int RunRecorded(const ProvisionCommandLine& line, const ProvisionInput& input) {
  std::unique_ptr<History> history;
  if (!OpenHistory(line, history)) return EXIT_USAGE;
  const int status = RunFleet(line, input, history.get());
  FinishHistory(line, history.get());
  return status;
}

int Watch(const ProvisionCommandLine& line, const ProvisionInput& input) {
  auto steps = StepsFor(input.profile);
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
  plan.deviceIdFor = LookupIn(input.deviceIds);
  plan.watchDir = line.watchDir;
  plan.includePresent = line.includePresent;
  plan.traceDir = line.traceDir;
  plan.history = history.get();
  plan.stamp = StampOf(line);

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

}  // namespace corvel
