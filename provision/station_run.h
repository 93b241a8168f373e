// corvel-provision --watch: the station's face on a terminal. A report line per session as it
// ends (a configured tracker's once its label's outcome is in, LABEL_WAIT at most, while the
// station goes on configuring), progress and the operator's notices on standard error, one line
// once the station is ready and nothing while it waits; the summary and the exit status at the
// end (0 every session configured or skipped, a run with none included; 1 any failed, or the
// watched folder lost; a label never changes it).
#pragma once

#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "session/timed_label_gate.h"
#include "station/station.h"

namespace corvel {

class StationRun final : public QObject {
  Q_OBJECT

 public:
  // `report` receives one JSON line per session; it outlives the run, and so do `labels` (a label
  // for each tracker configured; null: none).
  StationRun(StationPlan plan, QIODevice& report, bool quiet, TrackerLabels* labels = nullptr,
             std::chrono::milliseconds labelWait = LABEL_WAIT, QObject* parent = nullptr);

  // Begins watching; false with the reason when nothing can be watched (nothing opened then).
  // `done` gets the exit status once the run has ended.
  bool Start(std::function<void(int)> done, std::string& error);
  // Ctrl+C: the sessions still running end as "interrupted", a label still awaited is
  // LABEL_INTERRUPTED, then the summary.
  void Interrupt();

 private:
  void Finished(const SessionRecord& record);
  void Released(const SessionRecord& record, const std::optional<std::string>& label);
  // The watched folder gone: the end comes once every session and report line is done.
  void EndIfLost();
  void End();

  QString watched;
  Station station;
  QIODevice& report;
  bool quiet;
  TrackerLabels* labels;
  TimedLabelGate labelGate;
  QElapsedTimer runTime;
  std::function<void(int)> done;
  std::size_t configured = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  bool lost = false;
  bool ended = false;
  // Each slot's session last announced, by its start.
  std::map<std::string, std::chrono::system_clock::time_point> announced;
};

}  // namespace corvel
