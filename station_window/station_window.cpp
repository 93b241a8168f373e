/*
 * Lays out the station's window, turns what is done in it into calls on the StationControls it was
 * given, and takes the station's reports through its Show methods. Changes of profile, operator,
 * labels and sockets first pass Refused, which weighs the lock and the running sessions; the
 * change methods return a refusal as text, empty if there is none, and callers started from a menu
 * or dialog pass it to Tell. The checked states of the actions are themselves the lock, pause and
 * bell settings. Finished sessions feed both the counters, which can be reset, and the records,
 * which export and label reprints read.
 */
#include "station_window/station_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "delivery_report/delivery_page.h"
#include "history/history_record.h"
#include "station_window/change_refusal.h"
#include "station_window/header_lines.h"
#include "station_window/label_form.h"
#include "station_window/labels_dialog.h"
#include "station_window/operator_dialog.h"
#include "station_window/plain_label.h"
#include "station_window/tile_wall.h"
#include "station_window/tile_widget.h"

namespace corvel {
namespace {

const QString TITLE = QStringLiteral("Corvel Station");
// The log pane keeps a shift's worth of lines; the run's records are kept whole for the export.
constexpr int LOG_LINES_MAX = 5000;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// The actions are built before the layout, because the reset button takes resetAction as its own,
// and both come before the Show calls, which write to the widgets. In this body the name controls
// means the parameter, already moved from; the helper methods see the member.
StationWindow::StationWindow(StationControls controls, QWidget* parent)
    : QMainWindow(parent), controls(std::move(controls)) {
  setWindowTitle(TITLE);
  showMessage = [this](const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Information, TITLE, message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
  // Unlike showMessage this waits for the answer, because closeEvent must accept or ignore the
  // event before it returns. No is the default button.
  confirmClose = [this](std::size_t running) {
    return QMessageBox::question(this, TITLE,
                                 QStringLiteral("%1 session(s) still running. Close the window "
                                                "and end them as interrupted?")
                                     .arg(running),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  BuildActions();
  BuildLayout();
  // The counter lines depend on the time as well as on the sessions, so they are redrawn each
  // minute. ShowFinished starts the timer and ResetCounters stops it.
  perHourTimer.setInterval(std::chrono::minutes(1));
  connect(&perHourTimer, &QTimer::timeout, this, &StationWindow::ShowCounters);
  ShowCounters();
  ShowLock();
  ShowOperator();
}

void StationWindow::BuildActions() {
  chooseAction = new QAction(QStringLiteral("&Choose profile..."), this);
  chooseAction->setShortcut(QKeySequence::Open);
  connect(chooseAction, &QAction::triggered, this, &StationWindow::AskForProfile);

  nameSocketsAction = new QAction(QStringLiteral("&Name the sockets..."), this);
  // Visibility says whether naming the sockets is offered at all, and ShowLock sets separately
  // whether it is enabled. CanNameSockets asks for both.
  nameSocketsAction->setVisible(static_cast<bool>(controls.nameSockets));
  connect(nameSocketsAction, &QAction::triggered, this, [this] {
    const QString refusal = NameSockets();
    if (!refusal.isEmpty()) Tell(refusal);
  });

  operatorAction = new QAction(QStringLiteral("Change &operator..."), this);
  operatorAction->setObjectName(QStringLiteral("changeOperatorAction"));
  connect(operatorAction, &QAction::triggered, this, &StationWindow::ChangeOperatorWithDialog);

  exportAction = new QAction(QStringLiteral("&Export report..."), this);
  exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(exportAction, &QAction::triggered, this, &StationWindow::ExportWithDialog);

  lockAction = new QAction(QStringLiteral("&Lock profile"), this);
  lockAction->setCheckable(true);
  lockAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  // The toggled signal also fires when code calls setChecked, which triggered does not; SetLocked
  // and SetPaused depend on that.
  connect(lockAction, &QAction::toggled, this, &StationWindow::SetLocked);

  pauseAction = new QAction(QStringLiteral("&Pause"), this);
  pauseAction->setCheckable(true);
  pauseAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(pauseAction, &QAction::toggled, this, &StationWindow::SetPaused);

  resetAction = new QAction(QStringLiteral("&Reset counters"), this);
  connect(resetAction, &QAction::triggered, this, &StationWindow::ResetCounters);

  bellAction = new QAction(QStringLiteral("&Bell on failure"), this);
  bellAction->setCheckable(true);
  bellAction->setChecked(false);

  labelsAction = new QAction(QStringLiteral("&Labels..."), this);
  labelsAction->setObjectName(QStringLiteral("labelsAction"));
  connect(labelsAction, &QAction::triggered, this, &StationWindow::OpenLabelsDialog);

  auto* quit = new QAction(QStringLiteral("&Quit"), this);
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* station = menuBar()->addMenu(QStringLiteral("&Station"));
  station->addAction(chooseAction);
  station->addAction(operatorAction);
  station->addAction(lockAction);
  station->addAction(nameSocketsAction);
  station->addSeparator();
  station->addAction(pauseAction);
  station->addAction(resetAction);
  station->addAction(exportAction);
  station->addSeparator();
  station->addAction(quit);
  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  options->addAction(bellAction);
  options->addAction(labelsAction);

  QToolBar* bar = addToolBar(QStringLiteral("Station"));
  bar->setObjectName(QStringLiteral("stationToolBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* action : {chooseAction, lockAction, pauseAction, exportAction}) {
    bar->addAction(action);
  }
}

void StationWindow::BuildLayout() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(8, 4, 8, 8);

  auto* top = new QHBoxLayout;
  profileLine = PlainLabel(central, 15, true);
  operatorLine = PlainLabel(central, 13, true);
  operatorLine->setAccessibleName(QStringLiteral("Operator"));
  lockBadge = PlainLabel(central, 12, true);
  lockBadge->setMargin(4);
  top->addWidget(profileLine, 1);
  top->addWidget(operatorLine);
  top->addSpacing(16);
  top->addWidget(lockBadge);
  column->addLayout(top);
  groupsLine = PlainLabel(central, 10, false);
  groupsLine->setWordWrap(true);
  column->addWidget(groupsLine);
  historyLine = PlainLabel(central, 10, false);
  column->addWidget(historyLine);
  labelsLine = PlainLabel(central, 10, false);
  column->addWidget(labelsLine);
  problemsLine = PlainLabel(central, 11, true);
  problemsLine->setWordWrap(true);
  problemsLine->setStyleSheet(QStringLiteral("color: #8b0000;"));
  problemsLine->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  problemsLine->hide();
  column->addWidget(problemsLine);
  pausedBanner = PlainLabel(central, 13, true);
  pausedBanner->setText(QStringLiteral(
      "\u2016 PAUSED: no new session starts; plugged trackers wait and start on resume"));
  pausedBanner->setStyleSheet(QStringLiteral("background: #ffe082; color: #3e2a00; padding: 4px;"));
  pausedBanner->hide();
  column->addWidget(pausedBanner);

  auto* countersRow = new QHBoxLayout;
  configuredCount = PlainLabel(central, 14, true);
  failedCount = PlainLabel(central, 14, true);
  skippedCount = PlainLabel(central, 14, true);
  perHourCount = PlainLabel(central, 14, true);
  for (QLabel* count : {configuredCount, failedCount, skippedCount, perHourCount}) {
    countersRow->addWidget(count);
    countersRow->addSpacing(24);
  }
  countersRow->addStretch(1);
  auto* reset = new QToolButton(central);
  reset->setDefaultAction(resetAction);
  countersRow->addWidget(reset);
  column->addLayout(countersRow);

  // Made without a parent, because the scroll area takes ownership in setWidget.
  wall = new TileWall;
  wall->onTileMenu = [this](TileWidget& tile, const QPoint& at) {
    // The menu is built anew for each request, so its entry is enabled by the tile's present
    // state. exec returns once the menu has closed, and only then is the menu deleted.
    const std::unique_ptr<QMenu> menu = TileMenu(tile.State().slot);
    if (!menu->isEmpty()) menu->exec(at);
  };
  auto* scroll = new QScrollArea(central);
  scroll->setWidget(wall);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The wall lays its tiles out in as many columns as fit; it never scrolls sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll, 1);
  auto* logTitle = new QLabel(QStringLiteral("&Log"), central);
  log = new QPlainTextEdit(central);
  log->setReadOnly(true);
  log->setMaximumBlockCount(LOG_LINES_MAX);
  log->setAccessibleName(QStringLiteral("Log"));
  // Five lines: the wall is what the operator reads; the pane scrolls.
  log->setFixedHeight(log->fontMetrics().lineSpacing() * 5 + 12);
  logTitle->setBuddy(log);
  column->addWidget(logTitle);
  column->addWidget(log);
  setCentralWidget(central);

  profileLine->setText(QStringLiteral("No profile: choose one (Station > Choose profile...)"));
  groupsLine->setText(QStringLiteral("Nothing is watched until a profile is in use."));
  historyLine->clear();
  ShowLabelsLine();
}

void StationWindow::ShowSlot(const SlotState& state) {
  wall->Show(state);
}

// The whole record is kept besides its outcome being counted, as the export and ConfiguredRecordOf
// need it. A timer already running is left alone, since starting it again would put off its next
// tick.
void StationWindow::ShowFinished(const SessionRecord& record) {
  const SessionOutcome outcome = OutcomeOf(record.report);
  counters.Count(outcome);
  records.push_back(record);
  log->appendPlainText(Q(LogLine(record)));
  if (outcome == SessionOutcome::Failed && bellAction->isChecked()) QApplication::beep();
  if (!perHourTimer.isActive()) perHourTimer.start();
  ShowCounters();
}

void StationWindow::ShowNotice(const std::string& line) {
  log->appendPlainText(Q(line));
}

// The line stays up until a later ChangeProfile, which clears it on success or replaces it with
// the profile's own problems.
void StationWindow::ShowWatchLost(const std::string& reason) {
  problemsLine->setText(WatchLostLine(reason));
  problemsLine->show();
  log->appendPlainText(Q(reason));
}

void StationWindow::ShowLabel(const SessionRecord& record, const std::string& outcome) {
  log->appendPlainText(Q(LabelLogLine(record, outcome, std::chrono::system_clock::now())));
  wall->ShowLabel(record.report.slot.value_or(record.report.port), record.report.started, outcome);
}

void StationWindow::ShowLabelsInUse(const LabelChoice& choice) {
  labels = choice;
  ShowLabelsLine();
}

void StationWindow::ShowLabelsLine() {
  labelsLine->setText(QStringLiteral("Labels: %1").arg(LabelChoiceText(labels)));
}

// The choice is taken over only after the control has accepted it, so a refusal leaves the labels
// line and the stored choice as they were.
QString StationWindow::ChangeLabels(const LabelChoice& choice) {
  if (const auto refusal = Refused(StationChange::Labels)) return *refusal;
  if (controls.useLabels) {
    if (const auto refusal = controls.useLabels(choice)) {
      return QStringLiteral("The labels cannot be used: %1").arg(Q(*refusal));
    }
  }
  labels = choice;
  ShowLabelsLine();
  log->appendPlainText(QStringLiteral("Labels: %1, for the trackers plugged in from now on")
                           .arg(LabelChoiceText(labels)));
  return {};
}

// Refused is asked here so that no dialog opens in vain, and again by ChangeLabels on OK, as
// sessions may have started meanwhile. The result is null after a refusal. Otherwise the dialog
// deletes itself on closing, so the pointer must not be kept beyond that.
LabelsDialog* StationWindow::OpenLabelsDialog() {
  if (const auto refusal = Refused(StationChange::Labels)) {
    Tell(*refusal);
    return nullptr;
  }
  // The printers are asked for as the dialog opens: one added since is offered too.
  const std::vector<QString> printers =
      controls.labelPrinters ? controls.labelPrinters() : std::vector<QString>{};
  auto* dialog = new LabelsDialog(labels, controls.labelFits, printers, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    const QString refusal = ChangeLabels(dialog->Choice());
    if (!refusal.isEmpty()) Tell(refusal);
  });
  dialog->open();
  return dialog;
}

// One slot serves many trackers in a shift, so slot and start time together pick the record. If a
// slot had sessions at 10:00 and 10:05 and its tile shows the later one as configured, the 10:05
// record is returned. A missing tile or one in another phase gives null, and a record without a
// slot name does not match. The pointer leads into records, so use it at once and do not keep it
// while more sessions are added.
const SessionRecord* StationWindow::ConfiguredRecordOf(const std::string& slot) const {
  const TileWidget* tile = wall->Tile(slot);
  if (tile == nullptr || tile->State().phase != SlotPhase::Configured) return nullptr;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (record->report.slot == slot && record->report.started == tile->State().started) {
      return &*record;
    }
  }
  return nullptr;
}

// Repeats the checks TileMenu made, because the slot may have moved on to another tracker while
// the menu was open. The record goes to the control whole; which labels print it is decided there.
QString StationWindow::PrintLabelAgain(const std::string& slot) {
  if (!labels.Enabled()) {
    return QStringLiteral("Labels are off: turn them on in Options > Labels... first.");
  }
  const SessionRecord* record = ConfiguredRecordOf(slot);
  if (record == nullptr) {
    return QStringLiteral("Only the label of a tracker configured here can be printed again.");
  }
  if (controls.printLabelAgain) controls.printLabelAgain(*record);
  return {};
}

std::unique_ptr<QMenu> StationWindow::TileMenu(const std::string& slot) {
  auto menu = std::make_unique<QMenu>(this);
  QAction* again = menu->addAction(QStringLiteral("Print label &again"));
  again->setEnabled(labels.Enabled() && ConfiguredRecordOf(slot) != nullptr);
  connect(again, &QAction::triggered, this, [this, slot] {
    const QString refusal = PrintLabelAgain(slot);
    if (!refusal.isEmpty()) Tell(refusal);
  });
  return menu;
}

void StationWindow::AskForProfile() {
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("Choose profile"), QString(),
                                   QStringLiteral("Profiles (*.ini);;All files (*)"));
  if (path.isEmpty()) return;
  const QString refusal = ChangeProfile(path);
  if (!refusal.isEmpty()) Tell(refusal);
}

std::optional<QString> StationWindow::Refused(StationChange change) const {
  return RefusedChange(change, Locked(), controls.running ? controls.running() : 0);
}

// A change that is not allowed now returns its refusal and touches nothing. A profile that is
// tried and found bad returns an empty string, because its problems go into the header instead,
// and the name of the earlier profile is cleared from the header and the title. useProfile is
// called without a check, so that control must be set.
QString StationWindow::ChangeProfile(const QString& path) {
  if (const auto refusal = Refused(StationChange::Profile)) return *refusal;
  const ProfileUse use = controls.useProfile(path);
  const QString fileName = QFileInfo(path).fileName();
  if (!use.problems.empty()) {
    QStringList lines;
    for (const std::string& problem : use.problems) lines << Q(problem);
    profileLine->setText(RefusedProfileLine(fileName));
    groupsLine->setText(NOTHING_WATCHED_LINE);
    historyLine->clear();
    problemsLine->setText(lines.join(QLatin1Char('\n')));
    problemsLine->show();
    profileName.clear();
    setWindowTitle(TITLE);
    return {};
  }
  profileName = fileName;
  setWindowTitle(TITLE + QStringLiteral(" - ") + fileName);
  profileLine->setText(ProfileLine(fileName));
  groupsLine->setText(GroupsLine(use.keys));
  historyLine->setText(HistoryLine(use.historyPlace, use.station));
  problemsLine->clear();
  problemsLine->hide();
  return {};
}

// answered runs however the dialog ends, and after an accepted name has been taken, so a profile
// started from it already finds the operator in place. It may be empty, as it is when the menu
// action asks.
void StationWindow::AskForOperator(const QString& suggested, std::function<void()> answered) {
  auto* dialog = new OperatorDialog(suggested, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this,
          [this, dialog, answered = std::move(answered)](int result) {
            if (result == QDialog::Accepted) {
              // Sessions may have started while the dialog was open.
              const QString refusal = ChangeOperator(dialog->Name());
              if (!refusal.isEmpty()) Tell(refusal);
            }
            if (answered) answered();
          });
  dialog->open();
}

void StationWindow::ChangeOperatorWithDialog() {
  if (const auto refusal = Refused(StationChange::Operator)) {
    Tell(*refusal);
    return;
  }
  AskForOperator(operatorName);
}

// The trimmed name is compared with the one in use, so giving the same name again, even with a
// space after it, returns early and keeps the counters. A new name starts them from zero, so the
// counts do not mix two operators' work. The control is called last, when the window already shows
// the name.
QString StationWindow::ChangeOperator(const QString& name) {
  if (const auto refusal = Refused(StationChange::Operator)) return *refusal;
  if (const auto refusal = OperatorNameRefusal(name)) return *refusal;
  const QString taken = name.trimmed();
  if (taken == operatorName) return {};
  operatorName = taken;
  ShowOperator();
  ResetCounters();
  log->appendPlainText(QStringLiteral("Operator: %1").arg(taken));
  if (controls.setOperator) controls.setOperator(taken);
  return {};
}

void StationWindow::ShowOperator() {
  const bool nobody = operatorName.isEmpty();
  operatorLine->setText(OperatorLine(operatorName));
  operatorLine->setStyleSheet(nobody ? QStringLiteral("color: #8b0000;") : QString());
}

QString StationWindow::NameSockets() {
  if (!controls.nameSockets) return {};
  if (const auto refusal = Refused(StationChange::Sockets)) return *refusal;
  controls.nameSockets();
  return {};
}

bool StationWindow::CanNameSockets() const {
  return nameSocketsAction->isVisible() && nameSocketsAction->isEnabled();
}

// The suffix alone chooses the format, in upper or lower case: csv, html or htm, and JSON Lines
// for anything else, so report.txt holds JSON Lines. QSaveFile writes to a temporary file and
// replaces the target in commit, so a failed write leaves an existing report as it was.
bool StationWindow::ExportReport(const QString& path, QString& error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QByteArray content = suffix == QLatin1String("csv") ? RecordsAsCsv(records)
                             : suffix == QLatin1String("html") || suffix == QLatin1String("htm")
                                 ? RecordsAsDeliveryPage(records)
                                 : RecordsAsJsonLines(records);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

void StationWindow::ExportWithDialog() {
  QString filter;
  QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Export report"), QStringLiteral("station-report.csv"),
      QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl);;HTML report (*.html)"), &filter);
  if (path.isEmpty()) return;
  const QString suffix = filter.startsWith(QLatin1String("JSON"))   ? QStringLiteral(".jsonl")
                         : filter.startsWith(QLatin1String("HTML")) ? QStringLiteral(".html")
                                                                    : QStringLiteral(".csv");
  // The chosen filter counts only for a name without a suffix: report under the HTML filter
  // becomes report.html, while report.jsonl stays JSON Lines whatever the filter.
  if (QFileInfo(path).suffix().isEmpty()) path += suffix;
  QString error;
  if (ExportReport(path, error)) {
    statusBar()->showMessage(
        QStringLiteral("%1 sessions written to %2").arg(records.size()).arg(path));
  } else {
    Tell(error);
  }
}

// Called by code and by the action's toggled signal alike. Setting the check here comes back
// through the signal with the states already equal, so it goes one level deep and no further.
// ShowLock then runs twice, which only repeats the same settings.
void StationWindow::SetLocked(bool locked) {
  if (lockAction->isChecked() != locked) lockAction->setChecked(locked);
  ShowLock();
}

bool StationWindow::Locked() const {
  return lockAction->isChecked();
}

// The lock action itself stays enabled, or the lock could not be undone from the window; pause,
// reset and export stay available too. Disabling reaches only the menus and the toolbar, so direct
// calls to the change methods are judged by Refused, which is given Locked().
void StationWindow::ShowLock() {
  const bool locked = Locked();
  chooseAction->setEnabled(!locked);
  operatorAction->setEnabled(!locked);
  nameSocketsAction->setEnabled(!locked);
  bellAction->setEnabled(!locked);
  labelsAction->setEnabled(!locked);
  lockBadge->setText(LockLine(locked));
  lockBadge->setStyleSheet(locked ? QStringLiteral("background: #263238; color: white;")
                                  : QStringLiteral("color: #455a64;"));
}

// When the state differs, setting the action runs this method again through the signal, and that
// inner call does the work; returning afterwards keeps the control from being called twice. A call
// that repeats the present state is still passed on to the control.
void StationWindow::SetPaused(bool paused) {
  if (pauseAction->isChecked() != paused) {
    pauseAction->setChecked(paused);  // comes back here through toggled
    return;
  }
  if (controls.setPaused) controls.setPaused(paused);
  pauseAction->setText(paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
  pausedBanner->setVisible(paused);
}

bool StationWindow::Paused() const {
  return pauseAction->isChecked();
}

void StationWindow::SetBellOnFailure(bool on) {
  bellAction->setChecked(on);
}

bool StationWindow::BellOnFailure() const {
  return bellAction->isChecked();
}

// The records stay, so a report exported after a reset still holds the sessions from before it.
// The timer rests until the next session finishes.
void StationWindow::ResetCounters() {
  counters.Reset(ShiftCounters::Clock::now());
  perHourTimer.stop();
  ShowCounters();
}

void StationWindow::ShowCounters() {
  // A label whose text is unchanged is left alone at each tick. CounterLines must give at least
  // four lines, in the order configured, failed, skipped, per hour.
  const auto set = [](QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
  };
  const QStringList lines = CounterLines(counters, ShiftCounters::Clock::now());
  set(configuredCount, lines[0]);
  set(failedCount, lines[1]);
  set(skippedCount, lines[2]);
  set(perHourCount, lines[3]);
}

// isVisibleTo asks whether a line would show if the window did, so the text does not depend on the
// window being on screen. The problems and the pause banner are included only while they are up.
QString StationWindow::HeaderText() const {
  QStringList lines{profileLine->text(), operatorLine->text(), groupsLine->text(),
                    historyLine->text()};
  if (labelsLine->isVisibleTo(this)) lines << labelsLine->text();
  lines << lockBadge->text();
  if (problemsLine->isVisibleTo(this)) lines << problemsLine->text();
  if (pausedBanner->isVisibleTo(this)) lines << pausedBanner->text();
  return lines.join(QLatin1Char('\n'));
}

QString StationWindow::CounterText() const {
  return QStringList{configuredCount->text(), failedCount->text(), skippedCount->text(),
                     perHourCount->text()}
      .join(QLatin1Char('\n'));
}

QString StationWindow::LogText() const {
  return log->toPlainText();
}

void StationWindow::Tell(const QString& message) {
  statusBar()->showMessage(message);
  if (showMessage) showMessage(message);
}

// With nothing running the window closes without a question. Otherwise No keeps both the window
// and the sessions, so the interrupt must wait for the answer. Quit in the menu comes through here
// too, as it calls close().
void StationWindow::closeEvent(QCloseEvent* event) {
  const std::size_t running = controls.running ? controls.running() : 0;
  if (running > 0) {
    if (!confirmClose(running)) {
      event->ignore();
      return;
    }
    if (controls.interrupt) controls.interrupt();
  }
  event->accept();
}

}  // namespace corvel
