/*
 * Runs one PortRun per port and turns their endings into report lines and one exit status. A
 * finished session goes through Finished, which counts it and hands it to the label gate; the gate
 * gives it back through Released, which writes the line. The last line out triggers the done
 * callback. PrepareTraces, when used, comes before Start.
 */
#include "provision/fleet_run.h"

#include <QDir>
#include <cstdio>
#include <set>

#include "session/label_facts.h"
#include "session/progress_text.h"
#include "session/report_json.h"

namespace corvel {
namespace {

void Progress(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

// The gate reads plan.labelWait from the member, as the parameter has been moved from by then.
// This works because plan is declared before labelGate and so is initialised first.
FleetRun::FleetRun(FleetPlan fleetPlan, QIODevice& reportOut, QObject* parent)
    : QObject(parent),
      plan(std::move(fleetPlan)),
      report(reportOut),
      labelGate(plan.labelWait, this) {
  labelGate.onReleased = [this](const SessionRecord& record,
                                const std::optional<std::string>& label) {
    Released(record, label);
  };
}

bool FleetRun::PrepareTraces(std::string& error) {
  traces.clear();
  // One slot per port, at the same index; a slot left null means no trace for that port.
  traces.resize(plan.ports.size());
  if (plan.traceDir.isEmpty()) return true;
  const QDir dir(plan.traceDir);
  if (!dir.mkpath(QStringLiteral("."))) {
    error = "cannot make the trace folder " + plan.traceDir.toStdString();
    return false;
  }
  std::set<std::string> used;
  for (std::size_t i = 0; i < plan.ports.size(); ++i) {
    // Two ports whose names differ only in characters a file name cannot hold get 2, 3, ...
    const std::string base = TraceFileName(plan.ports[i]);
    std::string name = base;
    for (int n = 2; used.count(name) != 0; ++n) {
      // Cuts the six characters of ".trace" and puts the number before it: a second "COM1.trace"
      // becomes "COM1-2.trace".
      name = base.substr(0, base.size() - 6) + "-" + std::to_string(n) + ".trace";
    }
    used.insert(name);
    auto file = std::make_unique<QFile>(dir.filePath(QString::fromStdString(name)));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
      error = "cannot write the trace " + file->fileName().toStdString() + ": " +
              file->errorString().toStdString();
      // Closes the traces opened so far, so a failure leaves none half in use.
      traces.clear();
      return false;
    }
    traces[i] = std::move(file);
  }
  return true;
}

void FleetRun::Start(std::function<void(int)> whenDone) {
  done = std::move(whenDone);
  clock.start();
  // Gives null slots when PrepareTraces was not called, so that the indexing below stays in range.
  if (traces.size() != plan.ports.size()) traces.resize(plan.ports.size());
  for (std::size_t i = 0; i < plan.ports.size(); ++i) {
    auto* run =
        new PortRun(plan.ports[i], plan.steps, plan.deviceIdFor, clock, std::move(traces[i]), this);
    // A copy for the callbacks, which run long after this loop iteration has ended.
    const std::string port = plan.ports[i];
    if (!plan.quiet) {
      run->onStepFinished = [port](const StepReport& step) { Progress(StepLine(port, step)); };
    }
    run->SetStamp(plan.stamp);
    run->onFinished = [this](const SessionRecord& record) { Finished(record); };
    run->UseHistory(plan.history);
    if (!plan.quiet) {
      run->onDoneBefore = [port](const DoneBefore& done) {
        Progress(DoneBeforeLine(port, done.started, done.station, done.slot));
      };
      run->onDeviceIdCheckSkipped = [port] { Progress(DeviceIdCheckSkippedLine(port)); };
    }
    // The runs are all listed before one starts. Released compares its count with runs.size(), so
    // a port that failed at once while the list was still growing would end the whole run early.
    runs.push_back(run);
  }
  // Each port opens in turn; the replies of the first ones may come in meanwhile.
  for (PortRun* run : runs) run->Start();
}

void FleetRun::Interrupt() {
  for (PortRun* run : runs) {
    if (!run->Finished()) run->Abort("interrupted");
  }
  // Ctrl+C ends the run now: no report line waits any more for its label.
  labelGate.Interrupt();
}

void FleetRun::Finished(const SessionRecord& record) {
  const TrackerReport& tracker = record.report;
  // A skipped tracker is ok as well, so the two counts are kept apart and never overlap.
  if (tracker.ok && tracker.skipped) ++skipped;
  if (tracker.ok && !tracker.skipped) ++configured;
  if (!tracker.ok || !plan.quiet) Progress(TrackerLine(tracker));
  // The port is free now; only the report line waits for the label.
  labelGate.Hold(record, plan.labels);
}

void FleetRun::Released(const SessionRecord& record, const std::optional<std::string>& label) {
  const TrackerReport& tracker = record.report;
  report.write(ReportLine(tracker, label));
  // Puts each line in the file as it comes, so a reader can follow the run. QIODevice has no flush
  // of its own, hence the cast; other devices go without.
  if (auto* file = qobject_cast<QFileDevice*>(&report)) file->flush();
  if (label && (LabelFailed(*label) || !plan.quiet)) Progress(LabelLine(tracker.port, *label));
  // Counts lines written, not sessions ended, so the run outlasts a label still awaited.
  if (++reported < runs.size()) return;
  if (!plan.quiet) Progress(SummaryLine(runs.size(), configured, skipped));
  // With 3 ports, 2 configured and 1 skipped give 0; 2 configured and 1 failed give 1.
  if (done) done(configured + skipped == runs.size() ? 0 : 1);
}

}  // namespace corvel
