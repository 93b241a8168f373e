/*
 * Runs the label gate's waits on Qt's event loop, with one timer standing for the next deadline.
 * Holding, interrupting and releasing each end in Arm(), which asks the gate again and restarts or
 * stops the timer. Times count in milliseconds from construction.
 */
#include "session/timed_label_gate.h"

#include <algorithm>

namespace corvel {

TimedLabelGate::TimedLabelGate(std::chrono::milliseconds wait, QObject* parent)
    : QObject(parent), gate(wait) {
  clock.start();
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  connect(&deadline, &QTimer::timeout, this, [this] { gate.TimeReached(Now()); });
  gate.onReleased = [this](const SessionRecord& record, const std::optional<std::string>& label) {
    // Armed before the release is told: whoever is told may end the run.
    Arm();
    if (onReleased) onReleased(record, label);
  };
}

LabelGate::Instant TimedLabelGate::Now() const {
  return LabelGate::Instant(clock.elapsed());
}

void TimedLabelGate::Hold(const SessionRecord& record, TrackerLabels* labels) {
  gate.Hold(record, labels, Now());
  Arm();
}

void TimedLabelGate::Interrupt() {
  gate.Interrupt();
  Arm();
}

void TimedLabelGate::Arm() {
  const auto due = gate.NextDeadline();
  if (!due) {
    deadline.stop();
    return;
  }
  // A deadline already past is clamped to 0: due at 5000 with the clock at 5003 starts the timer
  // with 0, not -3.
  deadline.start(static_cast<int>(std::max<qint64>(0, (*due - Now()).count())));
}

}  // namespace corvel
