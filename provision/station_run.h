// corvel-provision --watch: the station's face on a terminal. A report line per session as it
// ends, progress and the operator's notices on standard error, one line once the station is
// ready and nothing while it waits; the summary and the exit status at the end (0 every session
// configured or skipped, a run with none included; 1 any failed, or the watched folder lost).
#pragma once

#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "station/station.h"

namespace corvel {

class StationRun final : public QObject {
  Q_OBJECT

 public:
  // `report` receives one JSON line per session; it outlives the run.
  StationRun(StationPlan plan, QIODevice& report, bool quiet, QObject* parent = nullptr);

  // Begins watching; false with the reason when nothing can be watched (nothing opened then).
  // `done` gets the exit status once the run has ended.
  bool Start(std::function<void(int)> done, std::string& error);
  // Ctrl+C: the sessions still running end as "interrupted", then the summary.
  void Interrupt();

 private:
  void Finished(const SessionRecord& record);
  void End();

  QString watched;
  Station station;
  QIODevice& report;
  bool quiet;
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
