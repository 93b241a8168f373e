// The station window: a face over the station and its history, never a second station. The app
// (station_app) feeds it the station's slot changes and finished sessions; the window hands back
// what the operator asks for through StationControls.
//
//   Station.onSlotChanged ─► ShowSlot ─► the tile        operator ─► menu/toolbar ─► controls
//   Station.onSessionFinished ─► ShowFinished ─► counters, log line, bell, the run's records
//   a label's outcome ─► ShowLabel ─► log line, the tile (a warning when it failed)
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "label/label_choice.h"
#include "station/slot_state.h"
#include "station_window/change_refusal.h"
#include "station_window/log_line.h"
#include "station_window/shift_counters.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace corvel {

class LabelsDialog;
class TileWall;

// What using a profile came to: nothing in `problems` and the station watches with it, or the
// refusals (the profile's rules, the device-ID map, the history, the watch) and nothing watched.
struct ProfileUse {
  std::vector<std::string> problems;
  std::string keys;          // the groups the profile sets, by key
  std::string historyPlace;  // empty: no history
  std::string station;
};

struct StationControls {
  std::function<ProfileUse(const QString& path)> useProfile;
  std::function<void(bool paused)> setPaused;
  std::function<std::size_t()> running;  // sessions running now
  std::function<void()> interrupt;       // ends them as "interrupted", each reported
  // "Name the sockets..."; none where the slots are a watched folder's entries, named already.
  std::function<void()> nameSockets;
  // A new operator: the records of sessions started from now on name them.
  std::function<void(const QString& name)> setOperator;
  // The labels of the sessions started from now on; the reason when `choice` cannot be used.
  std::function<std::optional<std::string>(const LabelChoice& choice)> useLabels;
  // Why `choice` would make no readable label (its size), for the dialog as the size is typed.
  std::function<std::optional<std::string>(const LabelChoice& choice)> labelFits;
  // The printers "Labels..." offers, the system's default one first.
  std::function<std::vector<QString>()> labelPrinters;
  // The label of a configured tracker made again from its record; its outcome comes back
  // through ShowLabel.
  std::function<void(const SessionRecord& record)> printLabelAgain;
};

class StationWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit StationWindow(StationControls controls, QWidget* parent = nullptr);

  void ShowSlot(const SlotState& state);
  void ShowFinished(const SessionRecord& record);
  // One line for the operator from the station (an entry that is no serial device, ...).
  void ShowNotice(const std::string& line);
  // The station stopped watching (its folder went away).
  void ShowWatchLost(const std::string& reason);
  // The outcome of a finished session's label (made at its end or again): a log line, and on its
  // tile while the tile shows that session.
  void ShowLabel(const SessionRecord& record, const std::string& outcome);
  // The labels in use from the start (the command line's, else those remembered): the header,
  // and the first value of "Labels...".
  void ShowLabelsInUse(const LabelChoice& choice);

  // The file dialog; a cancelled one leaves everything as it was.
  void AskForProfile();
  // Names the sockets unless the lock or running sessions forbid it; the refusal shown to the
  // operator, or empty when the naming began.
  QString NameSockets();
  // Uses the profile at `path` unless the lock or running sessions forbid it; the refusal shown
  // to the operator, or empty when the profile was taken to the station (well or with problems).
  QString ChangeProfile(const QString& path);
  // The "Operator" dialog, prefilled with `suggested`; `answered` runs once it is closed, a name
  // taken or not.
  void AskForOperator(const QString& suggested, std::function<void()> answered = {});
  // Names the operator unless the lock or running sessions forbid it or `name` names nobody; the
  // refusal shown to the operator, or empty when it was taken. A new name is a new shift: the
  // counts start again.
  QString ChangeOperator(const QString& name);
  // Who is working the station; empty while nobody is named.
  const QString& Operator() const { return operatorName; }
  // Uses `choice` for the sessions started from now on unless the lock forbids it or it cannot be
  // used; the refusal shown to the operator, or empty when it was taken.
  QString ChangeLabels(const LabelChoice& choice);
  // "Labels..." opened over the window, as the menu opens it; null when the lock refuses it (the
  // refusal told). OK takes its choice through ChangeLabels.
  LabelsDialog* OpenLabelsDialog();
  const LabelChoice& Labels() const { return labels; }
  // "Print label again" for the tracker on `slot`'s tile: the refusal shown to the operator, or
  // empty when its label was asked for.
  QString PrintLabelAgain(const std::string& slot);
  // The tile's context menu as a right click (or the menu key) opens it.
  std::unique_ptr<QMenu> TileMenu(const std::string& slot);
  // The run's records by the file's extension: .csv, .html (.htm) the delivery report, else JSON
  // Lines.
  bool ExportReport(const QString& path, QString& error);

  void SetLocked(bool locked);
  bool Locked() const;
  void SetPaused(bool paused);
  bool Paused() const;
  bool CanNameSockets() const;
  void SetBellOnFailure(bool on);
  bool BellOnFailure() const;
  void ResetCounters();

  const ShiftCounters& Counters() const { return counters; }
  const std::vector<SessionRecord>& Records() const { return records; }
  TileWall& Wall() { return *wall; }
  QString HeaderText() const;
  QString CounterText() const;
  QString LogText() const;
  bool HasProfile() const { return !profileName.isEmpty(); }

  // How the window tells and asks; boxes by default (a test answers in their place).
  std::function<void(const QString& message)> showMessage;  // a box that does not block
  std::function<bool(std::size_t running)> confirmClose;    // true: close and interrupt them
  // Tells the operator: the status bar and showMessage.
  void Tell(const QString& message);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildActions();
  void BuildLayout();
  void ShowCounters();
  void ShowLock();
  void ShowOperator();
  void ChangeOperatorWithDialog();
  // Why `change` cannot be made now (the lock, sessions running), or nothing.
  std::optional<QString> Refused(StationChange change) const;
  void ExportWithDialog();
  void ShowLabelsLine();
  // The record of the configured tracker `slot`'s tile shows; null for any other tile.
  const SessionRecord* ConfiguredRecordOf(const std::string& slot) const;

  StationControls controls;
  ShiftCounters counters{ShiftCounters::Clock::now()};
  std::vector<SessionRecord> records;
  QString profileName;
  QString operatorName;
  LabelChoice labels;

  TileWall* wall = nullptr;
  QLabel* profileLine = nullptr;
  QLabel* operatorLine = nullptr;
  QLabel* groupsLine = nullptr;
  QLabel* historyLine = nullptr;
  QLabel* labelsLine = nullptr;
  QLabel* lockBadge = nullptr;
  QLabel* problemsLine = nullptr;
  QLabel* pausedBanner = nullptr;
  QLabel* configuredCount = nullptr;
  QLabel* failedCount = nullptr;
  QLabel* skippedCount = nullptr;
  QLabel* perHourCount = nullptr;
  QPlainTextEdit* log = nullptr;

  QAction* chooseAction = nullptr;
  QAction* nameSocketsAction = nullptr;
  QAction* operatorAction = nullptr;
  QAction* exportAction = nullptr;
  QAction* lockAction = nullptr;
  QAction* pauseAction = nullptr;
  QAction* resetAction = nullptr;
  QAction* bellAction = nullptr;
  QAction* labelsAction = nullptr;
  QTimer perHourTimer{this};
};

}  // namespace corvel
