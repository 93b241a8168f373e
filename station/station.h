// The provisioning station: trackers configured the moment they are plugged in. A slot watch
// (a watched folder, or the system's USB serial adapters: udev on Linux, the registry's
// serial-device map on Windows) reports trackers plugged and unplugged; every appearance is one
// session on its own PortRun, all on this thread's event loop, so a slow tracker never holds up
// another slot.
//
//   plugged ─► [paused: Waiting] ─► open (retried up to 2 s) ─► session ─► onSessionFinished
//   unplugged mid-session ─► "line lost" at once          stays plugged ─► not configured again
//
// Each session ends as one SessionRecord (its report and its record), recorded in the history
// when there is one: by its PortRun once the port opened, by the station for one that never did
// (its retries are not sessions of their own).
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "profile/profile_steps.h"
#include "session/done_before.h"
#include "session/live_state.h"
#include "session/session_history.h"
#include "session/session_record.h"
#include "session/tracker_session.h"
#include "station/slot_book.h"
#include "station/slot_state.h"
#include "station/socket_names.h"

namespace corvel {

class LiveFeed;
class PortRun;
class SlotWatch;
struct PluggedEntry;

struct StationPlan {
  std::vector<ProfileStep> steps;  // after Read Info, as for corvel-provision
  DeviceIdLookup deviceIdFor;      // set when device IDs come from a map
  QString watchDir;                // empty: the system's USB serial adapters; Linux only
  bool includePresent = false;
  SocketNames sockets;  // the operator's labels for sockets; an unlisted one is named by its place
  SessionHistory* history = nullptr;  // every session recorded there; null: none
  RecordStamp stamp;                  // the station's and the profile's names in each record
  LiveState* live = nullptr;          // the station's and its slots' rows go there; null: nowhere
  std::chrono::milliseconds liveBeat = LIVE_BEAT;  // how often the station's row is written again
  QString traceDir;                                // empty: no traces
};

class Station final : public QObject {
  Q_OBJECT

 public:
  Station(StationPlan plan, QObject* parent = nullptr);
  ~Station() override;

  // Begins watching. False with the reason when the folder (or the adapters) cannot be watched,
  // or a folder is asked for on Windows.
  bool Start(std::string& error);
  // Paused: no new session starts; running ones finish; trackers plugged meanwhile wait
  // (SlotPhase::Waiting) and start on resume.
  void SetPaused(bool paused);
  bool Paused() const { return paused; }
  // What the records of sessions started from now on carry (a new operator at the station).
  void SetRecordStamp(RecordStamp stamp);
  const RecordStamp& Stamp() const { return plan.stamp; }
  // Labels for the sockets trackers are plugged into from now on.
  void SetSocketNames(SocketNames names);
  // While the operator names sockets: every tracker plugged in is left alone, as one present at
  // the start is (nothing is ever sent to it), until it is unplugged.
  void SetLeavingPlugsAlone(bool leave);
  // Ends every running session as "interrupted" (each reported through onSessionFinished).
  void Interrupt();
  // Sessions running now (an open being retried included).
  std::size_t Running() const;

  // Any change of one slot: first seen, session started, step started/finished, outcome, emptied.
  std::function<void(const SlotState&)> onSlotChanged;
  // A step of a slot's session has ended, well or not (progress lines).
  std::function<void(const std::string& slot, const StepReport& step)> onStepFinished;
  // One per session, when it has ended (and is recorded): its report, which carries `slot` and
  // `started`, and its record.
  std::function<void(const SessionRecord&)> onSessionFinished;
  // The tracker was given the same settings before and is being configured again.
  std::function<void(const std::string& slot, const DoneBefore& done)> onDoneBefore;
  // The slot's device ID was sent unchecked: the history did not answer in time.
  std::function<void(const std::string& slot)> onDeviceIdCheckSkipped;
  // One line for the operator: an entry that is not a serial device, two entries for one device...
  std::function<void(const std::string&)> onNotice;
  // The watched folder went away: running sessions finish, then the station stops watching.
  std::function<void(const std::string& reason)> onWatchLost;

 private:
  struct Slot;

  void Plugged(const PluggedEntry& entry);
  void Unplugged(const std::string& name);
  void WatchLost(const std::string& reason);
  // One try at opening the slot's tracker and running its session.
  void Begin(Slot& slot);
  void TryOpen(Slot& slot);
  void RunFinished(Slot& slot, SessionRecord finished);
  void StepFinished(Slot& slot, const StepReport& step);
  // Ends the slot's session, if one runs, for `reason`; it is reported.
  void EndSession(Slot& slot, const std::string& reason);
  // Ends the session of a slot whose open is being retried, without a PortRun.
  void EndUnopened(Slot& slot, const std::string& reason);
  void Report(Slot& slot, SessionRecord record);
  void Changed(const Slot& slot) const;
  void Notice(const std::string& line) const;
  std::unique_ptr<QFile> OpenTrace(const Slot& slot);
  std::vector<std::string> StepNames() const;

  StationPlan plan;
  QElapsedTimer clock;
  std::unique_ptr<SlotWatch> watch;
  std::unique_ptr<LiveFeed> feed;  // with plan.live, once started
  SlotBook book;
  std::map<std::string, std::unique_ptr<Slot>> bySlot;  // every slot seen, by name
  std::map<std::string, std::string> nameAt;            // place -> its slot's name, while plugged
  bool paused = false;
  bool leavingPlugsAlone = false;
};

}  // namespace corvel
