// Every port of a provisioning run at once, on one thread: a PortRun per port, a report line
// per tracker as it finishes (a configured tracker's once its label's outcome is in, LABEL_WAIT at
// most), progress on standard error, and the exit status once every report line is out (0 every
// tracker configured, 1 any failed; a label never changes it).
#pragma once

#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "session/port_run.h"
#include "session/timed_label_gate.h"

namespace corvel {

struct FleetPlan {
  std::vector<std::string> ports;     // as the operator gave them
  std::vector<ProfileStep> steps;     // after Read Info, for every tracker
  DeviceIdLookup deviceIdFor;         // set when device IDs come from a map
  QString traceDir;                   // empty: no traces
  bool quiet = false;                 // progress: failures only
  SessionHistory* history = nullptr;  // every session recorded there; null: no history
  RecordStamp stamp;                  // the station's and the profile's names in each record
  TrackerLabels* labels = nullptr;    // a label for each tracker configured; null: none
  std::chrono::milliseconds labelWait = LABEL_WAIT;
};

class FleetRun final : public QObject {
  Q_OBJECT

 public:
  // `report` receives one JSON line per tracker; it outlives the run.
  FleetRun(FleetPlan plan, QIODevice& report, QObject* parent = nullptr);

  // Makes a trace file per port. False, with the reason, when one cannot be written; nothing
  // has been opened then.
  bool PrepareTraces(std::string& error);
  // Opens every port and starts its tracker; `done` gets the exit status once all have ended.
  void Start(std::function<void(int)> done);
  // Ends every tracker still running: its step under way fails as "interrupted"; a label still
  // awaited is LABEL_INTERRUPTED.
  void Interrupt();

 private:
  void Finished(const SessionRecord& record);
  void Released(const SessionRecord& record, const std::optional<std::string>& label);

  FleetPlan plan;
  QIODevice& report;
  QElapsedTimer clock;
  std::vector<std::unique_ptr<QFile>> traces;
  std::vector<PortRun*> runs;  // children of this object
  std::function<void(int)> done;
  TimedLabelGate labelGate;
  std::size_t reported = 0;
  std::size_t configured = 0;
  std::size_t skipped = 0;
};

}  // namespace corvel
