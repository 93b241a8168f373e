/*
 * Wraps a fleet run in its history: open, run, then give the queued records a limited time to
 * reach the database. RunRecorded owns the history for the whole run and lends the fleet a plain
 * pointer, null when history is switched off.
 */
#include "provision/history_runs.h"

#include <cstdio>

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

}  // namespace

bool OpenHistory(const ProvisionCommandLine& line, std::unique_ptr<History>& history) {
  // True with history still null: running without one is no error.
  if (!line.history.enabled) return true;
  HistoryOptions options(line.history, "corvel-provision");
  options.guardDeviceIds = !line.sameDeviceId;
  std::string error;
  history = History::Open(options, error);
  if (!history) {
    std::fprintf(stderr, "corvel-provision: %s\n", error.c_str());
    return false;
  }
  // A notice is passed on, but the run goes ahead.
  if (history->Notice()) std::fprintf(stderr, "corvel-provision: %s\n", history->Notice()->c_str());
  return true;
}

void FinishHistory(const ProvisionCommandLine& line, History* history) {
  if (!history) return;
  history->Finish(HISTORY_FINISH_WAIT);
  // Records still waiting are told even with --quiet.
  if (!line.quiet || history->Waiting() > 0) {
    std::fprintf(stderr, "%s\n", WaitingLine(*history).c_str());
  }
}

int RunRecorded(const ProvisionCommandLine& line, const ProvisionInput& input,
                TrackerLabels* labels) {
  std::unique_ptr<History> history;
  // Refuses before RunFleet, so no tracker is configured without its record.
  if (!OpenHistory(line, history)) return EXIT_USAGE;
  const int status = RunFleet(line, input, history.get(), labels);
  FinishHistory(line, history.get());
  // Records left waiting do not change the fleet's status.
  return status;
}

}  // namespace corvel
