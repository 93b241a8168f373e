// One port of a fleet run on the event loop: the platform's event-driven serial port, the
// tracker session, a single-shot timer armed for the session's next deadline, and the port's
// trace file.
//
//   bytes arrived ─► session.BytesArrived     the port closing itself ─► session.LineLost
//   timer     ─► session.TimeReached      after each: finished? record : timers re-armed
//
// With a history the paused session's questions are its HistoryCheck's, whose wait for the
// device-ID answer has a single-shot timer of its own. A finished session is made into its
// SessionRecord once, here; with a history it is recorded there first, then handed on through
// onFinished.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "serial/event_serial_port.h"
#include "session/history_check.h"
#include "session/session_history.h"
#include "session/session_record.h"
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
  // The station's and the profile's names, for the session's record.
  void SetStamp(RecordStamp given) { stamp = std::move(given); }

  // Before Start: each session is recorded in `history` once it ends (its report follows once
  // the record is journaled), with the history's skip-done a tracker that already has these
  // settings gets only Read Info, and a device ID the history knows as another tracker's is not
  // sent.
  void UseHistory(SessionHistory* history);
  // Off: a port that never opened is handed on but not recorded (its owner tries again, and
  // records the session once it gives up).
  void RecordOpenFailures(bool on) { recordOpenFailures = on; }
  // Opens the port and begins; the report's `started` is now.
  void Start();
  // The same for a session that began earlier (a station's, whose open is tried again).
  void Start(std::chrono::system_clock::time_point sessionStarted);
  // Ends the run now (Ctrl+C, an unplug): the step under way fails for `reason`, and the session
  // is reported before this returns, even while the history is still asked about the tracker.
  void Abort(const std::string& reason);

  // The session's report so far, with the slot and the start.
  TrackerReport Report() const;
  bool Finished() const { return session.Finished(); }

  std::function<void(const StepReport&)> onStepFinished;
  // Once, when the session has ended: its report and record (recorded in the history first).
  std::function<void(const SessionRecord&)> onFinished;
  // The tracker was given the same settings before and is being configured again.
  std::function<void(const DoneBefore&)> onDoneBefore;
  // The device ID was sent unchecked: the history did not answer within DEVICE_ID_CHECK_WAIT.
  std::function<void()> onDeviceIdCheckSkipped;

 private:
  TrackerSession::Instant Now() const;
  // After every event: the report once the session has ended, else the timers for its deadlines.
  void Settle();
  void WriteTrace(const std::string& line);
  // After Read Info: the fingerprint of what follows, and the history asked about it.
  void Identified(const std::optional<std::string>& imei, std::span<const ProfileStep> next);

  const QElapsedTimer& clock;
  EventSerialPort port{this};
  TrackerSession session;
  QTimer deadline{this};
  QTimer answerWait{this};  // the history check's
  std::unique_ptr<QFile> trace;
  bool reported = false;
  std::optional<std::string> slotName;
  RecordStamp stamp;
  std::chrono::system_clock::time_point started{};
  SessionHistory* history = nullptr;
  bool recordOpenFailures = true;
  std::unique_ptr<HistoryCheck> check;  // with a history
  std::string fingerprint;  // with a history: of the planned steps until Read Info tells the rest
  std::vector<CommandFrame> plannedFrames;
};

}  // namespace corvel
