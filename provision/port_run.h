// One port of a fleet run on the event loop: the Qt serial port, the tracker session, a
// single-shot timer armed for the session's next deadline, and the port's trace file.
//
//   readyRead ─► session.BytesArrived     the port closing itself ─► session.LineLost
//   timer     ─► session.TimeReached      after each: finished? report : timer re-armed
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "provision/tracker_session.h"
#include "serial/qt_serial_port.h"

namespace corvel {

class PortRun final : public QObject {
  Q_OBJECT

 public:
  // `clock` is the fleet's, started before any port; `trace` is open for writing or null.
  PortRun(const std::string& portName, std::vector<ProfileStep> steps, DeviceIdLookup deviceIdFor,
          const QElapsedTimer& clock, std::unique_ptr<QFile> trace, QObject* parent = nullptr);

  // In a station: the slot the tracker is plugged into, named in the report.
  void SetSlot(std::string slot) { slotName = std::move(slot); }

  // Opens the port and begins; the report's `started` is now.
  void Start();
  // Ends the run now (Ctrl+C): the step under way fails for `reason`.
  void Abort(const std::string& reason);

  // The session's report with the slot and the start.
  TrackerReport Report() const;
  bool Finished() const { return session.Finished(); }

  std::function<void(const StepReport&)> onStepFinished;
  std::function<void(const TrackerReport&)> onFinished;

 private:
  TrackerSession::Instant Now() const;
  // After every event: the report once the session has ended, else the timer for its deadline.
  void Settle();
  void WriteTrace(const std::string& line);

  const QElapsedTimer& clock;
  QtSerialPort port{this};
  TrackerSession session;
  QTimer deadline{this};
  std::unique_ptr<QFile> trace;
  bool reported = false;
  std::optional<std::string> slotName;
  std::chrono::system_clock::time_point started{};
};

}  // namespace corvel
