/*
 * Drives one tracker session from events: arriving bytes, a lost line, the timer, the start and an
 * abort each hand the session the current time and then call Settle. Settle either arms the single
 * timer for the next deadline or, once the session has finished, closes the trace and reports.
 * Every new kind of event has to end in Settle too, or the timer keeps an outdated deadline.
 */
#include "provision/port_run.h"

#include "provision/progress_text.h"

namespace corvel {

PortRun::PortRun(const std::string& portName, std::vector<ProfileStep> steps,
                 DeviceIdLookup deviceIdFor, const QElapsedTimer& clock,
                 std::unique_ptr<QFile> traceFile, QObject* parent)
    : QObject(parent),
      clock(clock),
      session(portName, port, std::move(steps), std::move(deviceIdFor)),
      trace(std::move(traceFile)) {
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  connect(&port, &QtSerialPort::bytesArrived, this, [this] {
    session.BytesArrived(Now());
    Settle();
  });
  connect(&port, &QtSerialPort::lineLost, this, [this] {
    session.LineLost(Now());
    Settle();
  });
  connect(&deadline, &QTimer::timeout, this, [this] {
    session.TimeReached(Now());
    Settle();
  });
  // The member is looked up when a step ends, so the owner may set onStepFinished after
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

void PortRun::Start() {
  // The wall clock is for the report only; the session's instants come from the fleet's clock.
  started = std::chrono::system_clock::now();
  WriteTrace("# " + session.Report().port + ": seconds since the run started, -> to the tracker, " +
             "<- from it; password bytes masked");
  session.Start(Now());
  Settle();
}

void PortRun::Abort(const std::string& reason) {
  session.Abort(Now(), reason);
  Settle();
}

void PortRun::Settle() {
  if (session.Finished()) {
    deadline.stop();
    // Events can still come in after the end. The flag is set before onFinished is called, so an
    // Abort from inside that callback does not report a second time.
    if (reported) return;
    reported = true;
    if (trace) {
      WriteTrace("# " + TrackerLine(session.Report()));
      trace->close();
    }
    if (onFinished) onFinished(Report());
    return;
  }
  const auto due = session.NextDeadline();
  if (!due) {
    deadline.stop();
    return;
  }
  // A deadline already past gives 0, which fires on the next pass of the loop: due at 5000 and now
  // 4400 waits 600 ms, now 5003 waits 0.
  const auto wait = std::max<qint64>(0, (*due - Now()).count());
  deadline.start(static_cast<int>(wait));
}

void PortRun::WriteTrace(const std::string& line) {
  if (!trace || !trace->isOpen()) return;
  trace->write(line.data(), static_cast<qint64>(line.size()));
  trace->write("\n", 1);
}

}  // namespace corvel
