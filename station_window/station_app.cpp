/*
 * Connects the station window to the work behind it: actions in the window arrive as callbacks,
 * and station events go back as tiles, log lines and labels. UseProfile is the centre: it drops
 * the old station, checks the profile and its device IDs, opens the history and then starts a new
 * Station. The history and the device ID map are owned here and reached by the station through a
 * pointer and a callback, so the station must go before them. Labels are listed by the time they
 * came into use, so that a finished session gets those in force when it began.
 */
#include "station_window/station_app.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include "label/label_module.h"
#include "profile/profile_file.h"
#include "profile/profile_steps.h"
#include "session/device_id_map_file.h"
#include "session/progress_text.h"
#include "station/adapter_watch.h"
#include "station/socket_names_file.h"
#include "station/station.h"
#include "station_window/profile_summary.h"
#include "station_window/remembered_labels.h"
#include "station_window/remembered_operator.h"
#include "station_window/socket_naming_dialog.h"

namespace corvel {
namespace {

// The journal holds every record already; this only spares the database a replay at next start.
constexpr std::chrono::milliseconds HISTORY_FINISH_WAIT{3000};

}  // namespace

StationApp::StationApp(StationCommandLine commandLine, SocketNames socketNames,
                       std::unique_ptr<TrackerLabels> commandLineLabels)
    : line(std::move(commandLine)),
      window(StationControls{
          [this](const QString& path) { return UseProfile(path); },
          [this](bool paused) {
            if (station) station->SetPaused(paused);
          },
          [this] { return station ? station->Running() : std::size_t{0}; },
          [this] {
            if (station) station->Interrupt();
          },
          // A watched folder's entries are named already.
          commandLine.watchDir.isEmpty() ? std::function<void()>([this] { NameSockets(); })
                                         : std::function<void()>(),
          [this](const QString& name) { SetOperator(name); },
          [this](const LabelChoice& choice) { return UseLabels(choice); },
          [](const LabelChoice& choice) { return LabelFits(choice); },
          // A module that cannot be loaded offers no printers; LabelFits says why.
          [] {
            std::string error;
            return LabelPrinters(error);
          },
          [this](const SessionRecord& record) { labelGate.Hold(record, LabelsInUse()); },
      }),
      sockets(std::move(socketNames)) {
  // The empty time point is the clock's epoch, so these labels cover every session until others
  // are chosen. The pointer may be null, which stands for labels being off.
  if (line.labels) labels.push_back({{}, std::move(commandLineLabels)});
  labelGate.onReleased = [this](const SessionRecord& record,
                                const std::optional<std::string>& label) {
    if (label) window.ShowLabel(record, *label);
    // Not within the outcome's own call: that may come from the very labels to be forgotten.
    QTimer::singleShot(0, this, [this] { ForgetEarlierLabels(); });
  };
}

StationApp::~StationApp() = default;

void StationApp::Start() {
  // The whole screen for the wall; the size stands where no window manager maximises it.
  if (const QScreen* screen = window.screen()) window.resize(screen->availableGeometry().size());
  window.showMaximized();
  StartLabels();
  if (!line.history.operatorName.isEmpty()) {
    window.ChangeOperator(line.history.operatorName);
    UseStartingProfile();
    return;
  }
  // Asked before anything is watched, so that no record is made before the answer; after the
  // window is on screen, so the dialog has its parent to sit on. Cancel: nobody named.
  QTimer::singleShot(0, &window, [this] {
    window.AskForOperator(RememberedOperator(), [this] { UseStartingProfile(); });
  });
}

void StationApp::UseStartingProfile() {
  if (line.profile) {
    window.ChangeProfile(*line.profile);
  } else {
    QTimer::singleShot(0, &window, &StationWindow::AskForProfile);
  }
}

// The name is kept in line.history too, because UseProfile builds the stamp of each later station
// from there. For the station in use, the current stamp is copied and only its operator replaced,
// so the other fields stay as they were.
void StationApp::SetOperator(const QString& name) {
  line.history.operatorName = name;
  RememberOperator(name);
  if (!station) return;
  RecordStamp stamp = station->Stamp();
  stamp.operatorName = name.toStdString();
  station->SetRecordStamp(std::move(stamp));
}

// The constructor has already listed the command line's labels, so for those only the window is
// told. A remembered choice that is off still gets an entry, with a null pointer. One that cannot
// be opened turns labels off for this run, but the remembered choice is not rewritten here.
void StationApp::StartLabels() {
  if (line.labels) {
    window.ShowLabelsInUse(*line.labels);
    return;
  }
  std::optional<LabelChoice> remembered = RememberedLabels();
  if (!remembered) return;
  std::unique_ptr<TrackerLabels> opened;
  if (remembered->Enabled()) {
    std::string error;
    opened = OpenLabels(*remembered, error);
    if (!opened) {
      window.ShowNotice("Labels are off: " + error);
      remembered->target = LabelChoice::Target::None;
    }
  }
  labels.push_back({{}, std::move(opened)});
  window.ShowLabelsInUse(*remembered);
}

// The new labels are opened before anything else changes, so a refusal leaves the earlier ones in
// use and remembered. Adding an entry instead of replacing the last lets sessions begun before
// this moment keep the labels they began with.
std::optional<std::string> StationApp::UseLabels(const LabelChoice& choice) {
  std::unique_ptr<TrackerLabels> opened;
  if (choice.Enabled()) {
    std::string error;
    opened = OpenLabels(choice, error);
    if (!opened) return error;
  }
  labels.push_back({std::chrono::system_clock::now(), std::move(opened)});
  RememberLabels(choice);
  ForgetEarlierLabels();
  return std::nullopt;
}

std::optional<std::string> StationApp::LabelFits(const LabelChoice& choice) {
  std::string error;
  if (OpenLabels(choice, error)) return std::nullopt;
  return error;
}

TrackerLabels* StationApp::LabelsInUse() const {
  return labels.empty() ? nullptr : labels.back().labels.get();
}

// Walks back from the newest entry to the first that is not later than the start. With entries
// from the epoch and from 10:00, a session started at 09:58 gets the first and one started at
// 10:00 the second. Null means labels were off then, through a null entry or because no entry is
// old enough.
TrackerLabels* StationApp::LabelsFor(std::chrono::system_clock::time_point started) const {
  for (auto used = labels.rbegin(); used != labels.rend(); ++used) {
    if (used->since <= started) return used->labels.get();
  }
  return nullptr;
}

// A held record was handed over with a plain pointer to its labels, and a running session will
// still ask LabelsFor when it finishes, so neither may be outstanding. The size check also keeps
// end() - 1 valid when the list is empty.
void StationApp::ForgetEarlierLabels() {
  if (labels.size() < 2 || labelGate.Held() > 0) return;
  if (station && station->Running() > 0) return;
  labels.erase(labels.begin(), labels.end() - 1);
}

// The station goes first, because it was given a plain pointer to the history and should add
// nothing more while the history finishes. There is no history when it is turned off or before a
// profile has got that far.
void StationApp::Finish() {
  station.reset();
  if (history) history->Finish(HISTORY_FINISH_WAIT);
}

ProfileUse StationApp::UseProfile(const QString& path) {
  ProfileUse use;
  // Whatever watched before stops: a refused profile leaves nothing watched.
  station.reset();
  history.reset();
  deviceIds.reset();

  ProfileResult profile = ReadProfile(path);
  if (!profile.Ok()) {
    use.problems = std::move(profile.errors);
    return use;
  }
  if (!line.deviceIds.isEmpty()) {
    DeviceIdMapResult map = ReadDeviceIdMap(line.deviceIds);
    if (!map.Ok()) {
      use.problems = std::move(map.errors);
      return use;
    }
    deviceIds = std::move(map.deviceIds);
  }
  if (const auto clash =
          CheckDeviceIdSources(path.toStdString(), profile.profile, line.deviceIds.toStdString())) {
    use.problems.push_back(*clash);
    return use;
  }
  // Every tracker plugged in gets the profile: a station always reaches more than one.
  const DeviceIdReach reach{!line.deviceIds.isEmpty(), true, line.sameDeviceId};
  if (const auto shared = CheckSharedDeviceId(path.toStdString(), profile.profile, reach)) {
    use.problems.push_back(*shared);
    return use;
  }
  auto steps = StepsFor(profile.profile);
  if (!steps) {
    use.problems.push_back(path.toStdString() + ": the profile cannot be sent");
    return use;
  }

  profileDeviceId = profile.profile.deviceId;
  const HistoryChoice& chosen = line.history;
  // What each session's record names beside its own: the window shows and exports the records
  // as the history keeps them, ids and fingerprints included.
  RecordStamp stamp{
      StationName(chosen).toStdString(), QFileInfo(path).fileName().toStdString(), {}};
  if (!chosen.operatorName.isEmpty()) stamp.operatorName = chosen.operatorName.toStdString();
  if (chosen.enabled) {
    std::string error;
    HistoryOptions options(chosen, "corvel-station");
    // With --same-device-id every tracker is meant to get the profile's one ID, so the guard is
    // switched off for that run.
    options.guardDeviceIds = !line.sameDeviceId;
    history = History::Open(options, error);
    if (!history) {
      use.problems.push_back("The history cannot be opened: " + error);
      return use;
    }
    use.historyPlace = history->Place().toStdString();
    if (history->Notice()) window.ShowNotice("corvel-station: " + *history->Notice());
  }

  StationPlan plan;
  plan.steps = std::move(*steps);
  // Without a map the callback stays unset. With one, each IMEI is looked up in the member map
  // while the station runs, so the map must not be replaced under a live station. An IMEI that is
  // not listed yields no ID.
  if (deviceIds) {
    plan.deviceIdFor = [this](std::string_view imei) -> std::optional<std::string> {
      const auto found = deviceIds->find(imei);
      if (found == deviceIds->end()) return std::nullopt;
      return found->second;
    };
  }
  plan.watchDir = line.watchDir;
  plan.includePresent = line.includePresent;
  plan.sockets = sockets;
  plan.history = history.get();
  plan.live = history.get();
  plan.stamp = stamp;
  station = std::make_unique<Station>(std::move(plan));
  station->onSlotChanged = [this](const SlotState& reported) {
    SlotState state = reported;
    // A profile's own device ID goes to every tracker: the tile shows it as known.
    if (!state.deviceId && profileDeviceId && state.phase != SlotPhase::Empty &&
        state.phase != SlotPhase::Waiting) {
      state.deviceId = profileDeviceId;
    }
    window.ShowSlot(state);
  };
  station->onSessionFinished = [this](const SessionRecord& record) {
    window.ShowFinished(record);
    labelGate.Hold(record, LabelsFor(record.report.started));
  };
  station->onNotice = [this](const std::string& notice) { window.ShowNotice(notice); };
  station->onDeviceIdCheckSkipped = [this](const std::string& slot) {
    window.ShowNotice(DeviceIdCheckSkippedLine(slot));
  };
  station->onWatchLost = [this](const std::string& reason) { window.ShowWatchLost(reason); };
  std::string error;
  // The callbacks are set before this call, so events that come as soon as watching begins already
  // have somewhere to go. On failure the station is dropped again and nothing is watched.
  if (!station->Start(error)) {
    station.reset();
    use.problems.push_back(error);
    return use;
  }
  // The window's pause control reaches only a station that exists, so a pause pressed earlier has
  // to be passed on to each new one.
  if (window.Paused()) station->SetPaused(true);
  use.keys = ProfileKeysText(profile.profile);
  use.station = stamp.station;
  return use;
}

void StationApp::NameSockets() {
  QString path = line.sockets;
  if (path.isEmpty()) {
    // Asked first, so that a file there already is read and added to.
    path = QFileDialog::getSaveFileName(&window, QStringLiteral("Name the sockets: save in"),
                                        QStringLiteral("sockets.ini"),
                                        QStringLiteral("Socket names (*.ini);;All files (*)"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return;
  }
  const SocketNamesFile file = ReadSocketNamesFile(path, true);
  if (!file.read.Ok()) {
    window.Tell(QString::fromStdString(file.read.error));
    return;
  }
  auto* dialog = new SocketNamingDialog(file.read.names, QDir::toNativeSeparators(path), &window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  namingWatch = SystemAdapterWatch();
  namingWatch->onPlugged = [dialog](const PluggedEntry& entry) { dialog->Heard(entry.slot); };
  std::string error;
  if (!namingWatch->Start(false, error)) {
    // The watch goes before the dialog, since its callback holds a plain pointer to it. The dialog
    // was never opened, so WA_DeleteOnClose would not delete it.
    namingWatch.reset();
    dialog->deleteLater();
    window.Tell(
        QStringLiteral("The adapters cannot be watched: %1").arg(QString::fromStdString(error)));
    return;
  }
  // Set only once the naming watch runs, so that a failed start does not leave the station
  // ignoring plugs.
  if (station) station->SetLeavingPlugsAlone(true);
  // Runs for Done and Cancel alike, so the naming watch ends and the station takes plugs again
  // either way. Names are written only on Done with at least one learned, and a failed write
  // leaves both line.sockets and sockets as they were.
  connect(dialog, &QDialog::finished, this, [this, dialog, path, before = file.text](int result) {
    namingWatch.reset();
    if (station) station->SetLeavingPlugsAlone(false);
    const auto& learned = dialog->Learner().Learned();
    if (result != QDialog::Accepted || learned.empty()) return;
    std::string failure;
    if (!WriteSocketNamesFile(path, before, learned, failure)) {
      window.Tell(QString::fromStdString(failure));
      return;
    }
    // From now on this is the file in use, and its labels name every tracker plugged in.
    line.sockets = path;
    // Kept here for the stations UseProfile makes later, as well as given to the one in use now.
    sockets = dialog->Learner().Names();
    if (station) station->SetSocketNames(sockets);
    window.ShowNotice(std::to_string(learned.size()) + " socket(s) named in " +
                      QDir::toNativeSeparators(path).toStdString());
  });
  dialog->open();
}

}  // namespace corvel
