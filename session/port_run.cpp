/*
 * Drives one tracker session from Qt events. Serial port signals and two timers are passed to the
 * session or the history check, stamped with the shared clock, and each handler then calls Settle.
 * Settle either re-arms both timers or, once the session has finished, makes the record and hands
 * it on. The slot, the stamp and the history have to be set before Start so that the record
 * carries them.
 */
#include "session/port_run.h"

#include <QPointer>

#include "session/progress_text.h"

namespace corvel {
namespace {

// Starting a running timer restarts it, so the newest deadline replaces the old one. Due at 1500
// ms with now at 1200 gives 300 ms; a deadline already past, 1200 at 1250, is raised from -50 to 0
// and fires from the event loop, not within this call.
void ArmFor(QTimer& timer, std::optional<TrackerSession::Instant> due,
            TrackerSession::Instant now) {
  if (!due) {
    timer.stop();
    return;
  }
  timer.start(static_cast<int>(std::max<qint64>(0, (*due - now).count())));
}

}  // namespace

PortRun::PortRun(const std::string& portName, std::vector<ProfileStep> steps,
                 DeviceIdLookup deviceIdFor, const QElapsedTimer& clock,
                 std::unique_ptr<QFile> traceFile, QObject* parent)
    : QObject(parent),
      clock(clock),
      session(portName, port, steps, std::move(deviceIdFor)),
      trace(std::move(traceFile)) {
  // `steps` was passed to the session without a move, so it is still whole here. UseHistory
  // fingerprints these frames later.
  for (const ProfileStep& step : steps) plannedFrames.push_back(step.frame);
  // Single-shot because Settle arms them anew after each event; precise because Qt's default
  // coarse timers may be off by some percent.
  for (QTimer* timer : {&deadline, &answerWait}) {
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
  }
  connect(&port, &EventSerialPort::bytesArrived, this, [this] {
    session.BytesArrived(Now());
    Settle();
  });
  connect(&port, &EventSerialPort::lineLost, this, [this] {
    session.LineLost(Now());
    Settle();
  });
  connect(&deadline, &QTimer::timeout, this, [this] {
    session.TimeReached(Now());
    Settle();
  });
  connect(&answerWait, &QTimer::timeout, this, [this] {
    if (check) check->TimeReached(Now());
    Settle();
  });
  // The wrapper looks at the owner's callback when a step ends, so the owner can set it after
  // construction.
  session.onStepFinished = [this](const StepReport& step) {
    if (onStepFinished) onStepFinished(step);
  };
  if (trace) {
    session.onTrace = [this](TrackerSession::Instant at, bool toTracker,
                             std::span<const std::uint8_t> bytes, bool dropped) {
      WriteTrace(TraceLine(at, toTracker, bytes, dropped));
    };
  }
}

TrackerSession::Instant PortRun::Now() const {
  return TrackerSession::Instant(clock.elapsed());
}

TrackerReport PortRun::Report() const {
  TrackerReport report = session.Report();
  report.slot = slotName;
  report.started = started;
  return report;
}

// With null there is no check and the session's onIdentified stays unset. The fingerprint taken
// here stands in the record of a session that ends before Identified replaces it.
void PortRun::UseHistory(SessionHistory* used) {
  history = used;
  if (!history) return;
  fingerprint = history->Fingerprint(plannedFrames);
  check = std::make_unique<HistoryCheck>(*history, session, [this] { return Now(); });
  check->onDoneBefore = [this](const DoneBefore& done) {
    if (onDoneBefore) onDoneBefore(done);
  };
  check->onDeviceIdCheckSkipped = [this] {
    if (onDeviceIdCheckSkipped) onDeviceIdCheckSkipped();
  };
  // A session that ended meanwhile is reported now.
  check->onAnswered = [this] { Settle(); };
  session.onIdentified = [this](const std::optional<std::string>& imei,
                                std::span<const ProfileStep> next) { Identified(imei, next); };
}

// Bound only by UseHistory with a history, so `history` and `check` are not null here. The new
// fingerprint is both what the history is asked about and what the record will carry.
void PortRun::Identified(const std::optional<std::string>& imei,
                         std::span<const ProfileStep> next) {
  std::vector<CommandFrame> frames;
  for (const ProfileStep& step : next) frames.push_back(step.frame);
  fingerprint = history->Fingerprint(frames);
  check->Ask(imei, fingerprint, next);
}

void PortRun::Start() {
  Start(std::chrono::system_clock::now());
}

// The start time is stored first because Report and the record copy it. Settle then arms the first
// deadlines, or reports at once if the session has already finished.
void PortRun::Start(std::chrono::system_clock::time_point sessionStarted) {
  started = sessionStarted;
  session.SetStarted(started);
  WriteTrace("# " + session.Report().port + ": seconds since the run started, -> to the tracker, " +
             "<- from it; password bytes masked");
  session.Start(Now());
  Settle();
}

void PortRun::Abort(const std::string& reason) {
  session.Abort(Now(), reason);
  // Ended from outside (unplugged, interrupted): reported now, not once the history has
  // answered; the owner may be about to forget the session.
  if (check) check->Forget();
  Settle();
}

// May be called again after the end, for instance by a late port signal: `reported` lets only one
// call through. While the check is waiting nothing is reported, and its onAnswered comes back
// here.
void PortRun::Settle() {
  if (session.Finished()) {
    deadline.stop();
    answerWait.stop();
    // The done-before line comes before the tracker's own last line.
    if (reported || (check && check->Waiting())) return;
    // Set before any callback runs, so a call that re-enters Settle from onFinished cannot report
    // twice.
    reported = true;
    if (trace) {
      WriteTrace("# " + TrackerLine(session.Report()));
      trace->close();
    }
    const SessionRecord record =
        MakeSessionRecord(Report(), stamp, fingerprint, session.SentDeviceId());
    // Handed on directly without a history, and also for a port that never opened when open
    // failures are not to be recorded.
    if (!history || (NeverOpened(record.report) && !recordOpenFailures)) {
      if (onFinished) onFinished(record);
      return;
    }
    // The history may answer after this object is gone. The QPointer is null by then and the
    // answer is dropped.
    QPointer<PortRun> self(this);
    history->Record(record, [self](const SessionRecord& kept) {
      if (self && self->onFinished) self->onFinished(kept);
    });
    return;
  }
  const auto now = Now();
  ArmFor(deadline, session.NextDeadline(), now);
  ArmFor(answerWait, check ? check->NextDeadline() : std::nullopt, now);
}

// Settle closes the file after the last line, so anything traced later is skipped here.
void PortRun::WriteTrace(const std::string& line) {
  if (!trace || !trace->isOpen()) return;
  trace->write(line.data(), static_cast<qint64>(line.size()));
  trace->write("\n", 1);
}

}  // namespace corvel
