// The station: one session per plugged tracker.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "profile/profile_steps.h"
#include "provision/tracker_report.h"
#include "provision/tracker_session.h"
#include "station/slot_state.h"

namespace corvel {
struct StationPlan {
  std::vector<ProfileStep> steps;   // after Read Info, as for corvel-provision
  DeviceIdLookup deviceIdFor;       // set when device IDs come from a map
  QString watchDir;                 // empty: the system's USB serial adapters (udev)
  bool includePresent = false;
  QString traceDir;                 // empty: no traces
};

class Station final : public QObject {
  Q_OBJECT
 public:
  Station(StationPlan plan, QObject* parent = nullptr);
  // Begins watching. False with the reason when the folder (or udev) cannot be watched.
  bool Start(std::string& error);
  // Paused: no new session starts; running ones finish; trackers plugged meanwhile wait
  // (SlotPhase::Waiting) and start on resume.
  void SetPaused(bool paused);
  bool Paused() const;
  // Ends every running session as "interrupted" (each reported through onSessionFinished).
  void Interrupt();
  // Sessions running now.
  std::size_t Running() const;

  // Any change of one slot: first seen, session started, step started/finished, outcome, emptied.
  std::function<void(const SlotState&)> onSlotChanged;
  // One per session, when it has ended (the report line's content; the TrackerReport carries
  // `slot` and `started`).
  std::function<void(const TrackerReport&)> onSessionFinished;
  // One line for the operator: an entry that is not a serial device, two entries for one device...
  std::function<void(const std::string&)> onNotice;
  // The watched folder went away: running sessions finish, then the station stops watching.
  std::function<void(const std::string& reason)> onWatchLost;
};
}
