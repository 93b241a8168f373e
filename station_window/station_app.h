// corvel-station's wiring: the window on one side, the station and the history on the other.
// A profile chosen in the window is read with the profile rules, the device-ID map and the
// history are opened, and only then is a Station made and started; until all of that is good
// nothing is watched. The station's slot changes come back to the window as tiles, and each
// finished session (its report and record, one value) as counters, a log line and a record to
// export, and a configured tracker's label made by the labels in use when its session started,
// its outcome back on the tile and in the log.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"
#include "session/device_id_map.h"
#include "session/session_record.h"
#include "session/timed_label_gate.h"
#include "session/tracker_labels.h"
#include "station/slot_watch.h"
#include "station/socket_names.h"
#include "station_window/station_command_line.h"
#include "station_window/station_window.h"

namespace corvel {

class Station;

class StationApp final : public QObject {
  Q_OBJECT

 public:
  // `labels`: those the command line chose (line.labels), opened already.
  StationApp(StationCommandLine line, SocketNames sockets = {},
             std::unique_ptr<TrackerLabels> labels = nullptr);
  ~StationApp() override;

  StationWindow& Window() { return window; }
  // Shows the window, asks who is working the station unless --operator said, then uses the
  // command line's profile or asks for one.
  void Start();
  // At the end: the history is given a moment to take what is queued.
  void Finish();

  // The station in use; null while no good profile is.
  Station* CurrentStation() const { return station.get(); }

 private:
  ProfileUse UseProfile(const QString& path);
  void UseStartingProfile();
  // The operator the window took: named in the stamp of the station in use and of any later.
  void SetOperator(const QString& name);
  // Station > Name the sockets...: into the --sockets file, else one the operator chooses.
  void NameSockets();
  // The labels at the start: the command line's, else those remembered, else none.
  void StartLabels();
  // Options > Labels...' OK: opened, then used for the sessions started from now on.
  std::optional<std::string> UseLabels(const LabelChoice& choice);
  static std::optional<std::string> LabelFits(const LabelChoice& choice);
  TrackerLabels* LabelsInUse() const;
  // The labels in use when a session that started at `started` began.
  TrackerLabels* LabelsFor(std::chrono::system_clock::time_point started) const;
  // Once no session runs and no label is awaited, only the labels in use now are kept.
  void ForgetEarlierLabels();

  // Labels in use from `since` on; null while they are off.
  struct LabelsSince {
    std::chrono::system_clock::time_point since;
    std::unique_ptr<TrackerLabels> labels;
  };

  StationCommandLine line;
  StationWindow window;
  std::optional<DeviceIdMap> deviceIds;
  std::unique_ptr<History> history;  // every session recorded there; null with --no-history
  TimedLabelGate labelGate;
  std::vector<LabelsSince> labels;   // in the order they were chosen; the last is in use
  std::unique_ptr<Station> station;  // last: it goes first, before what it reports to
  std::optional<std::string> profileDeviceId;
  SocketNames sockets;
  std::unique_ptr<SlotWatch> namingWatch;  // while the sockets are being named
};

}  // namespace corvel
