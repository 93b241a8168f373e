/*
 * Connects the station's events to the terminal, the report and the exit status. A finished
 * session is counted and shown at once, then held in the label gate, and its report line is
 * written only when the gate releases it. The run ends through End, either on an interrupt or,
 * after the watch is lost, once no session is running and no record is held.
 */
#include "provision/station_run.h"

#include <cstdio>

#include "session/label_facts.h"
#include "session/progress_text.h"
#include "session/report_json.h"
#include "station/station_text.h"

namespace corvel {
namespace {

void Progress(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

// The folder name is copied before the plan is moved into the station. This depends on watched
// being declared before station in the class, because members are initialised in declaration
// order.
StationRun::StationRun(StationPlan plan, QIODevice& reportOut, bool quietRun,
                       TrackerLabels* trackerLabels, std::chrono::milliseconds labelWait,
                       QObject* parent)
    : QObject(parent),
      watched(plan.watchDir),
      station(std::move(plan), this),
      report(reportOut),
      quiet(quietRun),
      labels(trackerLabels),
      labelGate(labelWait, this) {
  labelGate.onReleased = [this](const SessionRecord& record,
                                const std::optional<std::string>& label) {
    Released(record, label);
  };
}

// The callbacks are set before the station starts, so that no early event is missed. On failure
// the reason is in error and whenDone is not called from here.
bool StationRun::Start(std::function<void(int)> whenDone, std::string& error) {
  done = std::move(whenDone);
  runTime.start();
  // Quiet leaves these progress callbacks unset. Notices, the loss of the watch, the ready line
  // and the summary are printed regardless.
  if (!quiet) {
    station.onSlotChanged = [this](const SlotState& slot) {
      // Once per session, not again for each retried open.
      if (slot.phase != SlotPhase::Running || slot.stepsDone != 0) return;
      // A slot seen for the first time gets a default time point, which differs from a real
      // session's start and so lets the announcement through.
      auto& last = announced[slot.slot];
      if (last == slot.started) return;
      last = slot.started;
      Progress(slot.slot + ": tracker plugged in (" + slot.port + ")");
    };
    station.onStepFinished = [](const std::string& slot, const StepReport& step) {
      Progress(StepLine(slot, step));
    };
    station.onDoneBefore = [](const std::string& slot, const DoneBefore& done) {
      Progress(DoneBeforeLine(slot, done.started, done.station, done.slot));
    };
    station.onDeviceIdCheckSkipped = [](const std::string& slot) {
      Progress(DeviceIdCheckSkippedLine(slot));
    };
  }
  station.onSessionFinished = [this](const SessionRecord& record) { Finished(record); };
  station.onNotice = [](const std::string& line) { Progress(line); };
  station.onWatchLost = [this](const std::string& reason) {
    Progress("corvel-provision: " + reason + "; ending once the sessions running have finished");
    lost = true;
    EndIfLost();
  };
  if (!station.Start(error)) return false;
  Progress(std::string("corvel-provision: station ready, watching ") +
           (watched.isEmpty() ? std::string("the USB serial adapters") : watched.toStdString()) +
           " (Ctrl+C ends)");
  return true;
}

// The order matters: sessions ended by the station pass through Finished into the gate, the gate
// then lets go of what it holds, and the summary comes last with the full counts.
void StationRun::Interrupt() {
  station.Interrupt();
  labelGate.Interrupt();
  End();
}

// Each session adds to exactly one counter, and failure is tested first, so a failed session is
// never counted as skipped.
void StationRun::Finished(const SessionRecord& record) {
  const TrackerReport& tracker = record.report;
  (!tracker.ok ? failed : tracker.skipped ? skipped : configured) += 1;
  if (!tracker.ok || !quiet) {
    // The slot replaces the port in a copy for display only; the record that goes on to the report
    // keeps its real port.
    TrackerReport shown = tracker;
    shown.port = tracker.slot.value_or(tracker.port);
    Progress(TrackerLine(shown));
  }
  // The slot is free for the next tracker at once; only the report line waits for the label.
  labelGate.Hold(record, labels);
}

void StationRun::Released(const SessionRecord& record, const std::optional<std::string>& label) {
  const TrackerReport& tracker = record.report;
  report.write(ReportLine(tracker, label));
  // Flushing after each line lets someone follow a file while the station runs. Devices that are
  // not files are left alone.
  if (auto* file = qobject_cast<QFileDevice*>(&report)) file->flush();
  // A failed label is shown even when quiet, and a session without a label prints nothing here.
  if (label && (LabelFailed(*label) || !quiet)) {
    Progress(LabelLine(tracker.slot.value_or(tracker.port), *label));
  }
  EndIfLost();
}

void StationRun::EndIfLost() {
  if (lost && station.Running() == 0 && labelGate.Held() == 0) End();
}

// Can be reached from an interrupt and from EndIfLost, so the flag keeps the summary and the
// callback to a single time.
void StationRun::End() {
  if (ended) return;
  ended = true;
  Progress(StationSummaryLine(configured, skipped, failed,
                              std::chrono::milliseconds(runTime.elapsed())));
  // Skipped sessions do not affect the status, but a lost watch gives 1 even when nothing failed.
  if (done) done(failed == 0 && !lost ? 0 : 1);
}

}  // namespace corvel
