// One port of a fleet run on the event loop: the platform's event-driven serial port, the
// tracker session, a single-shot timer armed for the session's next deadline, and the port's
// trace file.
//
//   bytes arrived ─► session.BytesArrived     the port closing itself ─► session.LineLost
//   timer     ─► session.TimeReached      after each: finished? report : timer re-armed
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "serial/event_serial_port.h"
#include "session/session_history.h"
#include "session/tracker_session.h"

namespace corvel {

class PortRun final : public QObject {
  Q_OBJECT

 public:
  // `clock` is the fleet's, started before any port; `trace` is open for writing or null.
  PortRun(const std::string& portName, std::vector<ProfileStep> steps, DeviceIdLookup deviceIdFor,
          const QElapsedTimer& clock, std::unique_ptr<QFile> trace, QObject* parent = nullptr);

  // In a station: the slot the tracker is plugged into, named in the report.
  void SetSlot(std::string slot) { slotName = std::move(slot); }

  // Before Start: each session is recorded in `history` once it ends (its report follows once
  // the record is journaled), and with the history's skip-done a tracker that already has these
  // settings gets only Read Info.
  void UseHistory(SessionHistory* history);
  // Off: a port that could not be opened is reported but not recorded (its owner tries again).
  void RecordOpenFailures(bool on) { recordOpenFailures = on; }
  // Opens the port and begins; the report's `started` is now.
  void Start();
  // Ends the run now (Ctrl+C): the step under way fails for `reason`.
  void Abort(const std::string& reason);

  // The session's report with the slot and the start.
  TrackerReport Report() const;
  bool Finished() const { return session.Finished(); }

  std::function<void(const StepReport&)> onStepFinished;
  std::function<void(const TrackerReport&)> onFinished;
  // The tracker was given the same settings before and is being configured again.
  std::function<void(const DoneBefore&)> onDoneBefore;

 private:
  TrackerSession::Instant Now() const;
  // After every event: the report once the session has ended, else the timer for its deadline.
  void Settle();
  void WriteTrace(const std::string& line);
  // After Read Info: the fingerprint of what follows, and the history asked about it.
  void Identified(const std::optional<std::string>& imei, std::span<const ProfileStep> next);
  std::optional<std::string> SentDeviceId() const;

  const QElapsedTimer& clock;
  EventSerialPort port{this};
  TrackerSession session;
  QTimer deadline{this};
  std::unique_ptr<QFile> trace;
  bool reported = false;
  std::optional<std::string> slotName;
  std::chrono::system_clock::time_point started{};
  SessionHistory* history = nullptr;
  bool recordOpenFailures = true;
  bool lookingUp = false;   // the history has not answered yet
  std::string fingerprint;  // of the planned steps until Read Info tells the rest
  std::optional<std::string> deviceId;
  std::vector<CommandFrame> plannedFrames;
};

}  // namespace corvel
