// The station window's widgets fed the station's slot states and finished sessions: the tiles,
// their accessible names and events, the counters, the lock, pause, export and closing; the
// labels' outcomes, their dialog and "Print label again".
#include "station_window/station_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <vector>

#include "station_window/labels_dialog.h"
#include "station_window/operator_dialog.h"
#include "station_window/socket_naming_dialog.h"
#include "station_window/tile_wall.h"
#include "station_window/tile_widget.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;

// The state a station would report for a slot. One step of three is done, and a tile names the
// step after those done, so a running tile reads "running apn, step 2 of 3". The step fields are
// filled for an empty slot too, which shows that the tile leaves them out: its name is then just
// "hub-2: empty".
SlotState Slot(std::string name, SlotPhase phase, std::optional<std::string> imei = {}) {
  SlotState state;
  state.slot = std::move(name);
  state.phase = phase;
  state.imei = std::move(imei);
  if (phase != SlotPhase::Empty) state.port = "/dev/pts/9";
  state.step = "apn";
  state.stepsDone = 1;
  state.stepCount = 3;
  // Each call reads the clock anew, so two states built for the same tracker differ in their
  // start. A test that needs a tile and a record of one session has to copy the time across, as
  // ConfiguredOn does.
  state.started = std::chrono::system_clock::now();
  if (phase == SlotPhase::Failed) {
    state.failedStep = "apn";
    state.reason = "no reply";
  }
  return state;
}

// The record of an ended session. The id is made from the slot alone, so two sessions on hub-1
// share "id-hub-1"; tell them apart by their start. A skipped session is passed with ok true as
// well, since nothing failed in it.
SessionRecord Finished(std::string slot, bool ok, bool skipped = false) {
  SessionRecord record;
  record.id = "id-" + slot;
  record.report.slot = slot;
  record.report.port = "/dev/pts/9";
  record.report.imei = "356938035643809";
  record.report.ok = ok;
  record.report.skipped = skipped;
  if (!ok) {
    record.report.failedStep = "apn";
    record.report.reason = "no reply";
  }
  record.report.started = std::chrono::system_clock::now();
  record.station = "bench-1";
  record.profile = "tracker.ini";
  return record;
}

// A window whose station is played by lambdas: they note each call in the vectors and counters
// here, and give the answers a test sets in running, nextUse, labelsRefusal and closeAnswer. The
// lambdas hold this, so a Fixture must not be copied or moved; helpers take it by reference. The
// window is declared last, so the members its callbacks touch are built before it and outlive it.
struct Fixture {
  std::size_t running = 0;
  std::vector<QString> profilesUsed;
  std::vector<bool> pauses;
  int interrupts = 0;
  // The answer to the next profile: an empty list of problems, then the groups, history file and
  // station name that the header repeats. A test fills problems to play a station that refuses the
  // profile.
  ProfileUse nextUse{{}, "server_ip, server_port, device_password", "/tmp/h.sqlite", "bench-1"};
  std::vector<QString> messages;
  // What the question on closing is answered with; while unset, the answer is no.
  std::optional<bool> closeAnswer;
  int namings = 0;
  std::vector<QString> operators;
  std::optional<std::string> labelsRefusal;
  std::vector<LabelChoice> labelsUsed;
  std::vector<SessionRecord> printedAgain;
  // The callbacks go in by position, so their order must follow StationControls. Some have the
  // same signature (interrupt and name sockets, use labels and check labels), so two of them
  // swapped would still compile and only the tests' expectations would notice.
  StationWindow window{StationControls{
      [this](const QString& path) {
        profilesUsed.push_back(path);
        return nextUse;
      },
      [this](bool paused) { pauses.push_back(paused); },
      [this] { return running; },
      [this] { ++interrupts; },
      [this] { ++namings; },
      [this](const QString& name) { operators.push_back(name); },
      [this](const LabelChoice& choice) -> std::optional<std::string> {
        // A refusal leaves before the choice is noted, so labelsUsed holds just the choices the
        // station accepted.
        if (labelsRefusal) return labelsRefusal;
        labelsUsed.push_back(choice);
        return std::nullopt;
      },
      [](const LabelChoice& choice) -> std::optional<std::string> {
        // Stands in for the label maker's own check and looks at the width alone: 30x20 is refused
        // because 30 is under 40, and 100x50 passes.
        if (choice.size.widthMm >= 40) return std::nullopt;
        return "the label needs 40x20 mm at least";
      },
      // No printers listed: a name is typed (the list itself is station_app_test's, on CUPS).
      [] { return std::vector<QString>{}; },
      [this](const SessionRecord& record) { printedAgain.push_back(record); },
  }};

  Fixture() {
    // With both hooks replaced, a message is collected and the question on closing is answered at
    // once, so no test waits for a person to press a button.
    window.showMessage = [this](const QString& message) { messages.push_back(message); };
    window.confirmClose = [this](std::size_t) { return closeAnswer.value_or(false); };
  }
  std::vector<std::string> TileSlots() {
    std::vector<std::string> names;
    for (TileWidget* tile : window.Wall().Tiles()) names.push_back(tile->State().slot);
    return names;
  }
  // The wall's pointer is used unchecked, so ask only for a slot that ShowSlot has already put on
  // the wall.
  TileWidget& Tile(const std::string& slot) { return *window.Wall().Tile(slot); }
  QStringList TileTexts(const std::string& slot) {
    QStringList texts;
    for (QLabel* label : Tile(slot).findChildren<QLabel*>()) {
      // isVisibleTo asks whether the label would show once its tile does, so labels the tile has
      // hidden are left out even when the window itself was never shown.
      if (label->isVisibleTo(&Tile(slot))) texts << label->text();
    }
    return texts;
  }
};

TEST(StationWindow, TilesAppearInSlotOrderAndTellTheirStateToScreenReaders) {
  Fixture f;
  f.window.show();
  // Fed out of order, and with a two-digit number: compared as plain text, "hub-10" would come
  // before "hub-2".
  for (const char* slot : {"hub-10", "hub-2", "hub-1"})
    f.window.ShowSlot(Slot(slot, SlotPhase::Empty));
  EXPECT_EQ(f.TileSlots(), (std::vector<std::string>{"hub-1", "hub-2", "hub-10"}));
  EXPECT_EQ(f.Tile("hub-2").accessibleName(), "hub-2: empty");
  EXPECT_TRUE(f.TileTexts("hub-2").contains(QStringLiteral("\u25CB EMPTY")));
  EXPECT_EQ(f.Tile("hub-2").focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  std::vector<QAccessible::Event> accessEvents;
  // The hook is set after the tile's first state, so what it collects is only what later states
  // cause.
  f.Tile("hub-2").sendAccessibilityEvent = [&](QAccessibleEvent& event) {
    accessEvents.push_back(event.type());
  };

  struct Step {
    SlotState state;
    const char* accessibleName;
    const char* outcomeText;
    bool stateChanges = true;  // else only the name does (the IMEI became known)
  };
  // The order matters, as each state is judged against the one before it. The second row is still
  // Running and only gains the IMEI, so the name changes but no StateChanged is due; the other
  // rows change the phase, and each owes exactly one.
  const std::vector<Step> steps = {
      {Slot("hub-2", SlotPhase::Running), "hub-2: running apn, step 2 of 3", "\u25B6 RUNNING"},
      {Slot("hub-2", SlotPhase::Running, "356938035643809"),
       "hub-2: running apn, step 2 of 3, IMEI 356938035643809", "\u25B6 RUNNING", false},
      {Slot("hub-2", SlotPhase::Failed, "356938035643809"),
       "hub-2: failed at apn: no reply, IMEI 356938035643809", "\u2716 FAILED"},
      {Slot("hub-2", SlotPhase::Empty), "hub-2: empty", "\u25CB EMPTY"},
      {Slot("hub-2", SlotPhase::Configured, "356938035643809"),
       "hub-2: configured, IMEI 356938035643809", "\u2714 CONFIGURED"},
  };
  for (const Step& step : steps) {
    // Emptied before each state, so the comparison below covers the events of a single ShowSlot
    // call.
    accessEvents.clear();
    f.window.ShowSlot(step.state);
    EXPECT_EQ(f.Tile("hub-2").accessibleName(), step.accessibleName);
    EXPECT_TRUE(f.TileTexts("hub-2").contains(step.outcomeText)) << step.accessibleName;
    EXPECT_EQ(accessEvents, step.stateChanges ? std::vector{QAccessible::StateChanged}
                                              : std::vector<QAccessible::Event>{})
        << step.accessibleName;
  }
  // The same state again changes nothing and says nothing.
  accessEvents.clear();
  f.window.ShowSlot(steps.back().state);
  EXPECT_TRUE(accessEvents.empty());
  // Colour is not alone: the failed and configured tiles differ in their words too.
  EXPECT_TRUE(f.TileTexts("hub-2").contains(QStringLiteral("IMEI 356938035643809")));
}

TEST(StationWindow, CountsTheShiftAndLogsEverySession) {
  Fixture f;
  f.window.ShowFinished(Finished("hub-1", true));
  f.window.ShowFinished(Finished("hub-2", false));
  // Ended with ok true and skipped true: it must be counted as skipped, not as configured as well.
  // The two configured ones are both from hub-1, so the counter goes by sessions, not by slots.
  f.window.ShowFinished(Finished("hub-3", true, true));
  f.window.ShowFinished(Finished("hub-1", true));
  // The sessions start within moments of each other, yet the rate has to be a steady figure: 240
  // fits four sessions taken over one minute, 4 x 60.
  EXPECT_EQ(f.window.CounterText(),
            "\u2714 Configured: 2\n\u2716 Failed: 1\n\u21B7 Skipped: 1\nTrackers per hour: 240");
  const QStringList lines = f.window.LogText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);
  // Only the end of the line is compared, from the slot on. Index 1 is the second session, so the
  // log runs from oldest to newest.
  EXPECT_TRUE(lines[1].endsWith("  hub-2  356938035643809  failed at apn: no reply"));
  EXPECT_FALSE(f.window.BellOnFailure());
  f.window.ResetCounters();
  EXPECT_EQ(f.window.Counters().Total(), 0u);
  // The run's records stay for the export; only the counts start again.
  EXPECT_EQ(f.window.Records().size(), 4u);
}

TEST(StationWindow, ProfileChangesAreRefusedWhileLockedOrRunning) {
  Fixture f;
  // ChangeProfile returns the reason it did not go ahead, and an empty text when it handed the
  // path to the station.
  EXPECT_EQ(f.window.ChangeProfile("/p/first.ini"), "");
  EXPECT_EQ(f.window.windowTitle(), "Corvel Station - first.ini");
  EXPECT_TRUE(f.window.HeaderText().contains("Groups: server_ip, server_port, device_password"));
  EXPECT_TRUE(f.window.HeaderText().contains("History: /tmp/h.sqlite    Station: bench-1"));

  f.window.SetLocked(true);
  EXPECT_TRUE(f.window.HeaderText().contains("LOCKED"));
  EXPECT_NE(f.window.ChangeProfile("/p/second.ini"), "");
  f.window.SetLocked(false);
  // The lock is off again by now, so this refusal can come only from the running sessions. Each of
  // the two conditions must be enough by itself.
  f.running = 2;
  EXPECT_NE(f.window.ChangeProfile("/p/second.ini"), "");
  // Neither refused attempt reached the station: the window decides before it calls useProfile.
  EXPECT_EQ(f.profilesUsed, std::vector<QString>{"/p/first.ini"});
  EXPECT_EQ(f.window.windowTitle(), "Corvel Station - first.ini");

  // A profile the station refuses: its refusals on show, no profile in the title.
  f.running = 0;
  f.nextUse.problems = {"bad.ini: device_password: exactly 6 characters"};
  // The result is empty although the profile is bad, because the window itself had no objection.
  // The station's problems go to the header instead, and first.ini is no longer in use either.
  EXPECT_EQ(f.window.ChangeProfile("/p/bad.ini"), "");
  EXPECT_FALSE(f.window.HasProfile());
  EXPECT_EQ(f.window.windowTitle(), "Corvel Station");
  EXPECT_TRUE(f.window.HeaderText().contains("bad.ini: device_password: exactly 6 characters"));
}

// A new operator is a new shift: the counts start again and the log says who from; the same name
// again changes nothing. As the profile, never while locked or while sessions run.
TEST(StationWindow, AnOperatorIsChangedOnlyWhileUnlockedAndIdleAndStartsTheCountsAgain) {
  Fixture f;
  EXPECT_TRUE(f.window.HeaderText().contains("Operator: (nobody named)\n"));
  // The spaces around the name are dropped before it is kept. That is why "Jane Doe" further down
  // counts as the same name and leaves the two counted sessions alone.
  EXPECT_EQ(f.window.ChangeOperator(QStringLiteral(" Jane Doe ")), "");
  EXPECT_TRUE(f.window.HeaderText().contains("Operator: Jane Doe\n"));
  f.window.ShowFinished(Finished("hub-1", true));
  f.window.ShowFinished(Finished("hub-2", false));
  EXPECT_EQ(f.window.ChangeOperator(QStringLiteral("Jane Doe")), "");
  EXPECT_EQ(f.window.Counters().Total(), 2u);

  f.window.SetLocked(true);
  // The refusal says which condition stood in the way, so the texts for locked and for running are
  // told apart here, not just checked for being non-empty.
  EXPECT_TRUE(f.window.ChangeOperator(QStringLiteral("Sam Lee")).contains("locked"));
  f.window.SetLocked(false);
  f.running = 1;
  EXPECT_TRUE(f.window.ChangeOperator(QStringLiteral("Sam Lee")).contains("running"));
  EXPECT_EQ(f.window.Operator(), "Jane Doe");
  EXPECT_EQ(f.window.Counters().Total(), 2u);

  f.running = 0;
  EXPECT_EQ(f.window.ChangeOperator(QStringLiteral("Sam Lee")), "");
  EXPECT_TRUE(f.window.HeaderText().contains("Operator: Sam Lee\n"));
  EXPECT_EQ(f.window.Counters().Total(), 0u);
  EXPECT_EQ(f.window.Records().size(), 2u);
  // Five calls to ChangeOperator lead to two notices to the station: the repeated name and the two
  // refused ones are not passed on.
  EXPECT_EQ(f.operators, (std::vector<QString>{"Jane Doe", "Sam Lee"}));
  const QStringList lines = f.window.LogText().split(QLatin1Char('\n'));
  // Four lines: Jane Doe, her two sessions, Sam Lee. The repeated and the refused names leave no
  // line.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.first(), "Operator: Jane Doe");
  EXPECT_EQ(lines.last(), "Operator: Sam Lee");
}

// Station > Change operator...: off while locked; while sessions run it says why, once; else the
// dialog, prefilled with the name in use, and its OK names the new operator.
TEST(StationWindow, ChangeOperatorAsksWithTheNameInUse) {
  Fixture f;
  f.window.show();
  ASSERT_EQ(f.window.ChangeOperator(QStringLiteral("Jane Doe")), "");
  auto* action = f.window.findChild<QAction*>(QStringLiteral("changeOperatorAction"));
  ASSERT_NE(action, nullptr);
  f.window.SetLocked(true);
  EXPECT_FALSE(action->isEnabled());
  f.window.SetLocked(false);

  f.running = 1;
  action->trigger();
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_TRUE(f.messages[0].contains("the operator can be changed once they have finished"))
      << f.messages[0].toStdString();
  // The message takes the place of the dialog; none was opened behind it.
  EXPECT_EQ(f.window.findChild<OperatorDialog*>(), nullptr);

  f.running = 0;
  action->trigger();
  // The trigger returns while the dialog is still open, so the test can find it as a child of the
  // window and work it. A dialog that blocked until closed would hang the test at the line above.
  auto* dialog = f.window.findChild<OperatorDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->NameEdit().text(), "Jane Doe");
  // The name is selected: typing replaces it.
  QTest::keyClicks(&dialog->NameEdit(), QStringLiteral("Sam Lee"));
  dialog->OkButton().click();
  EXPECT_EQ(f.window.Operator(), "Sam Lee");
  // Still the one message from the refusal: a change that is taken shows none.
  EXPECT_EQ(f.messages.size(), 1u);
}

// A name that names nobody is not taken: in the dialog OK is off (Enter too) and the reason is
// shown in red; the window refuses it in the same words.
TEST(OperatorDialog, ANameThatNamesNobodyIsNotTaken) {
  const QString control = QStringLiteral("Not taken: an operator name with a control character");
  // The limit is checked from both sides: 65 characters are refused and 64 are taken. A tab, a
  // newline and the line separator U+2028 are all refused in the control character's words, while
  // letters beyond ASCII pass.
  const struct {
    QString name;
    QString refusal;  // empty: taken
  } cases[] = {
      {QString(), QStringLiteral("Not taken: an empty operator name")},
      {QStringLiteral("   "), QStringLiteral("Not taken: an empty operator name")},
      {QStringLiteral("Jane\tDoe"), control},
      {QStringLiteral("Jane\nDoe"), control},
      {QStringLiteral("Jane\u2028Doe"), control},
      {QString(65, u'x'), QStringLiteral("Not taken: an operator name of more than 64 characters")},
      {QString(64, u'x'), {}},
      {QStringLiteral("Zo\u00EB N\u01B0\u01A1ng"), {}},
  };
  // The window and the dialog are not connected here. Each is given the same name, which shows
  // that both apply the same rule in the same words.
  Fixture f;
  OperatorDialog dialog(QStringLiteral("Jane Doe"));
  dialog.show();
  EXPECT_EQ(dialog.ProblemText(), "");
  EXPECT_TRUE(dialog.OkButton().isEnabled());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    dialog.NameEdit().setText(c.name);
    EXPECT_EQ(dialog.ProblemText(), c.refusal);
    EXPECT_EQ(dialog.OkButton().isEnabled(), c.refusal.isEmpty());
    if (!c.refusal.isEmpty()) {
      // Enter is pressed only for refused names. On a name that is taken it could end the dialog
      // and leave the later cases without one.
      QTest::keyClick(&dialog.NameEdit(), Qt::Key_Return);
      EXPECT_TRUE(dialog.isVisible());
    }
    const QString before = f.window.Operator();
    EXPECT_EQ(f.window.ChangeOperator(c.name), c.refusal);
    EXPECT_EQ(f.window.Operator(), c.refusal.isEmpty() ? c.name : before);
  }
  // None of the Enter presses above accepted the dialog. Rejected is also the result a dialog has
  // before it is finished.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(StationWindow, SocketsAreNamedOnlyWhileUnlockedAndIdle) {
  Fixture f;
  EXPECT_TRUE(f.window.CanNameSockets());
  f.window.SetLocked(true);
  EXPECT_FALSE(f.window.CanNameSockets());
  // NameSockets checks the conditions itself and returns the reason, so it holds for a caller that
  // never asked CanNameSockets. Through both refusals the station's callback is not run, and
  // namings stays 0.
  EXPECT_NE(f.window.NameSockets(), "");
  f.window.SetLocked(false);
  f.running = 1;
  EXPECT_NE(f.window.NameSockets(), "");
  EXPECT_EQ(f.namings, 0);
  f.running = 0;
  EXPECT_EQ(f.window.NameSockets(), "");
  EXPECT_EQ(f.namings, 1);

  // A watched folder's entries are named already: no such action.
  StationControls folderControls;
  // Only useProfile is set. The callback for naming sockets stays empty, and that is how the
  // window knows the action does not apply; it also has to get through its construction with the
  // other callbacks empty.
  folderControls.useProfile = [](const QString&) { return ProfileUse{}; };
  StationWindow folderWindow{folderControls};
  EXPECT_FALSE(folderWindow.CanNameSockets());
}

// The naming dialog over the learner: each place heard is listed under the label it got, a
// label typed is checked before it is taken, Enter in the label field never ends the naming.
TEST(SocketNamingDialog, ListsWhatItHeardAndChecksTypedLabels) {
  SocketNames known;
  // Add returns a problem if there is one, so false means the name was taken. With "1" in use, the
  // first label the dialog proposes is "2".
  ASSERT_FALSE(known.Add("1", "pci-0-port0"));
  SocketNamingDialog dialog(known, QStringLiteral("/etc/corvel-config/sockets.ini"));
  dialog.show();
  EXPECT_EQ(dialog.PromptText(), "Plug an adapter into the socket to call \"2\"");
  dialog.Heard("pci-1-port0");
  // This place is known as "1" already. It gets a line of its own in the list but no new label.
  dialog.Heard("pci-0-port0");

  QTest::keyClicks(&dialog.LabelEdit(), QStringLiteral("a/b"));
  QTest::keyClick(&dialog.LabelEdit(), Qt::Key_Return);
  EXPECT_TRUE(dialog.ProblemText().startsWith("\"a/b\" is not a label"));
  EXPECT_TRUE(dialog.isVisible());
  dialog.LabelEdit().clear();
  QTest::keyClicks(&dialog.LabelEdit(), QStringLiteral("Spare"));
  QTest::keyClick(&dialog.LabelEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog.ProblemText(), "");
  EXPECT_EQ(dialog.PromptText(), "Plug an adapter into the socket to call \"Spare\"");
  dialog.Heard("pci-2-port0");
  QTest::keyClick(&dialog.LabelEdit(), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());

  // The lines keep the order in which the places were heard, the one turned down included.
  EXPECT_EQ(
      dialog.HeardLines(),
      (QStringList{"2 = pci-1-port0", "pci-0-port0 is already named \"1\": not recorded again",
                   "Spare = pci-2-port0"}));
  dialog.DoneButton().click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Learned holds what this dialog added, "2" and "Spare"; neither the name known beforehand nor
  // the place heard again is among them.
  ASSERT_EQ(dialog.Learner().Learned().size(), 2U);
}

TEST(StationWindow, PauseAndCloseGoToTheStation) {
  Fixture f;
  f.window.SetPaused(true);
  EXPECT_TRUE(f.window.HeaderText().contains("PAUSED"));
  f.window.SetPaused(false);
  EXPECT_EQ(f.pauses, (std::vector<bool>{true, false}));

  f.window.show();
  f.running = 1;
  // While a session runs, closing depends on the answer. A no keeps the window open and the
  // sessions untouched; a yes interrupts them once and lets the window close.
  f.closeAnswer = false;
  EXPECT_FALSE(f.window.close());
  EXPECT_EQ(f.interrupts, 0);
  f.closeAnswer = true;
  EXPECT_TRUE(f.window.close());
  EXPECT_EQ(f.interrupts, 1);
}

TEST(StationWindow, ExportWritesTheRunsRecordsByTheFilesExtension) {
  Fixture f;
  f.window.ShowFinished(Finished("hub-1", true));
  f.window.ShowFinished(Finished("hub-2", false));
  QTemporaryDir dir;
  QString error;
  struct Case {
    const char* name;
    qsizetype lines;
    std::vector<QByteArray> holds;
  };
  const Case cases[] = {
      {"report.csv", 4, {"\nid-hub-1,", "\nid-hub-2,", "failed"}},
      {"report.jsonl", 3, {"{\"id\":\"id-hub-1\"", "{\"id\":\"id-hub-2\""}},
      // The delivery report: the same page corvel-history makes, over the run's two sessions.
      {"report.HTML",
       -1,
       {"<!DOCTYPE html>", "id=\"configured\">1<", "id=\"failed\">1<",
        "bench-1<span class=\"slot\"> / hub-2"}},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QLatin1String(c.name));
    ASSERT_TRUE(f.window.ExportReport(path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    if (c.lines >= 0) {
      EXPECT_EQ(content.split('\n').size(), c.lines) << c.name;
    }
    for (const QByteArray& piece : c.holds) {
      EXPECT_TRUE(content.contains(piece)) << c.name << ": " << piece.toStdString();
    }
  }
  // The folder does not exist, so nothing can be written: the export returns false and the error
  // names the path it failed on.
  EXPECT_FALSE(f.window.ExportReport(dir.filePath("missing/report.csv"), error));
  EXPECT_TRUE(error.contains("missing/report.csv"));
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// A choice that prints on the given queue, with the size left at its default. The tests call their
// queue "labels", so "printed on labels" in the header names the queue.
LabelChoice PrinterLabels(QString queue) {
  LabelChoice choice;
  choice.target = LabelChoice::Target::Printer;
  choice.printer = std::move(queue);
  return choice;
}

// A tracker configured on `slot`: its tile and its record, as the station reports them.
SessionRecord ConfiguredOn(Fixture& f, const std::string& slot) {
  SlotState state = Slot(slot, SlotPhase::Configured, "356938035643809");
  SessionRecord record = Finished(slot, true);
  // Finished read the clock a moment after Slot did. The tile's time is copied over so that the
  // tile and the record are of one session; ShowLabel needs that to put a label's outcome on the
  // right tile.
  record.report.started = state.started;
  f.window.ShowSlot(state);
  f.window.ShowFinished(record);
  return record;
}

// The label's outcome on the tile of the session it was made for: a failure is a warning on a
// tile that stays configured, and it goes with the session.
TEST(StationWindow, AFailedLabelIsAWarningOnATileThatStaysConfigured) {
  Fixture f;
  f.window.show();
  const SessionRecord hub1 = ConfiguredOn(f, "hub-1");
  const SessionRecord hub2 = ConfiguredOn(f, "hub-2");
  f.window.ShowLabel(hub1, "failed: the queue labels is stopped");
  f.window.ShowLabel(hub2, "printed");

  const QStringList failedTile = f.TileTexts("hub-1");
  EXPECT_TRUE(failedTile.contains("\u2714 CONFIGURED")) << failedTile.join('|').toStdString();
  EXPECT_TRUE(failedTile.contains("\u26A0 label failed: the queue labels is stopped"))
      << failedTile.join('|').toStdString();
  EXPECT_EQ(f.Tile("hub-1").accessibleName(),
            "hub-1: configured, label failed: the queue labels is stopped, IMEI 356938035643809");
  EXPECT_TRUE(f.TileTexts("hub-2").contains("label printed, unplug it"));
  // A failed label does not take the tracker out of the configured count.
  EXPECT_EQ(f.window.Counters().Configured(), 2u);
  const QStringList log = f.window.LogText().split('\n');
  // The first two lines are the sessions from ConfiguredOn, so the labels' lines are at 2 and 3.
  ASSERT_EQ(log.size(), 4);
  EXPECT_TRUE(
      log[2].endsWith("  hub-1  356938035643809  label failed: the queue labels is stopped"))
      << log[2].toStdString();
  EXPECT_TRUE(log[3].endsWith("  hub-2  356938035643809  label printed")) << log[3].toStdString();

  // The next tracker on hub-1: the warning was the last one's. A label for a session the tile no
  // longer shows is only logged.
  SlotState next = Slot("hub-1", SlotPhase::Running);
  // A start 30 seconds later makes this plainly another session on the same slot, whatever the
  // clock's resolution.
  next.started = hub1.report.started + 30s;
  f.window.ShowSlot(next);
  EXPECT_FALSE(f.TileTexts("hub-1").join('|').contains("label"));
  f.window.ShowLabel(hub1, "failed: timed out");
  EXPECT_FALSE(f.TileTexts("hub-1").join('|').contains("label"));
  EXPECT_TRUE(f.window.LogText().endsWith("label failed: timed out"));
}

// Options > Labels...: off while locked, as the other options; the dialog checks what is typed
// (the maker's refusal in red), and OK hands the choice to the app for the sessions to come.
TEST(StationWindow, LabelsAreChosenOnlyWhileUnlockedAndCheckedAsTyped) {
  Fixture f;
  f.window.show();
  auto* action = f.window.findChild<QAction*>(QStringLiteral("labelsAction"));
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(f.window.HeaderText().contains("Labels: off"));
  f.window.SetLocked(true);
  EXPECT_FALSE(action->isEnabled());
  // The greyed action is not the only guard: opening the dialog and changing the labels directly
  // are refused as well, and the station is not asked.
  EXPECT_EQ(f.window.OpenLabelsDialog(), nullptr);
  EXPECT_TRUE(f.window.ChangeLabels(PrinterLabels("labels")).contains("locked"));
  EXPECT_TRUE(f.labelsUsed.empty());
  f.window.SetLocked(false);

  action->trigger();
  auto* dialog = f.window.findChild<LabelsDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The dialog opens on the labels in use, which are off, and the printer's field stays disabled
  // until the box is ticked.
  EXPECT_FALSE(dialog->OnBox().isChecked());
  EXPECT_FALSE(dialog->PrinterEdit().isEnabled());
  dialog->OnBox().setChecked(true);
  EXPECT_TRUE(dialog->ProblemText().startsWith("Name the print"));
  EXPECT_FALSE(dialog->OkButton().isEnabled());
  QTest::keyClicks(&dialog->PrinterEdit(), QStringLiteral("labels"));
  // The three rows take three ways: "62x" is no size and is refused before the maker's check,
  // "30x20" is a size that the fixture's check refuses, and "100x50" passes both. Only the start
  // of the problem is compared, so for the empty one it is the enabled OK button that decides.
  const struct {
    const char* size;
    const char* problem;
  } sizes[] = {
      {"62x", "The size is WxH in millimetres"},
      {"30x20", "the label needs 40x20 mm at least"},
      {"100x50", ""},
  };
  for (const auto& typed : sizes) {
    SCOPED_TRACE(typed.size);
    dialog->SizeEdit().setText(QString::fromLatin1(typed.size));
    EXPECT_EQ(dialog->ProblemText().left(int(std::strlen(typed.problem))),
              QString::fromLatin1(typed.problem));
    EXPECT_EQ(dialog->OkButton().isEnabled(), *typed.problem == '\0');
  }
  dialog->OkButton().click();
  ASSERT_EQ(f.labelsUsed.size(), 1u);
  EXPECT_EQ(f.labelsUsed[0].target, LabelChoice::Target::Printer);
  EXPECT_EQ(f.labelsUsed[0].printer, "labels");
  EXPECT_EQ(f.labelsUsed[0].size, (LabelSize{100, 50}));
  EXPECT_TRUE(f.window.HeaderText().contains("Labels: printed on labels, 100x50 mm"));
  EXPECT_TRUE(
      f.window.LogText().contains("Labels: printed on labels, 100x50 mm, for the trackers "
                                  "plugged in from now on"));

  // The app cannot use it: told, and the labels in use stay.
  f.labelsRefusal = "the labels' module is missing: /usr/lib/corvel-config/corvel-labels.so";
  // The station is asked before the window changes anything, so after its refusal the earlier
  // choice is still in use and the reason comes back to the caller.
  EXPECT_EQ(f.window.ChangeLabels(LabelChoice{}),
            "The labels cannot be used: the labels' module is missing: "
            "/usr/lib/corvel-config/corvel-labels.so");
  EXPECT_EQ(f.window.Labels().printer, "labels");
}

// "Print label again" on a tile: only for a configured tracker while labels are on, from the
// record of the session the tile shows.
TEST(StationWindow, PrintLabelAgainIsForTheTileOfAConfiguredTracker) {
  Fixture f;
  f.window.show();
  const SessionRecord configured = ConfiguredOn(f, "hub-1");
  f.window.ShowSlot(Slot("hub-2", SlotPhase::Failed, "490154203237518"));
  f.window.ShowFinished(Finished("hub-2", false));
  f.window.ShowSlot(Slot("hub-3", SlotPhase::Skipped, "490154203237518"));
  f.window.ShowFinished(Finished("hub-3", true, true));
  f.window.ShowSlot(Slot("hub-4", SlotPhase::Empty));
  // Makes a new menu on each call, because the action is enabled or not as things stand when the
  // menu is built. The caller owns the menu, so the text and the flag are copied out before it is
  // destroyed here.
  const auto menuAction = [&f](const std::string& slot) {
    const std::unique_ptr<QMenu> menu = f.window.TileMenu(slot);
    EXPECT_EQ(menu->actions().size(), 1);
    return std::make_pair(menu->actions().value(0)->text(), menu->actions().value(0)->isEnabled());
  };

  // The tracker is configured, but labels are off, so the action is there and disabled.
  EXPECT_EQ(menuAction("hub-1"), std::make_pair(QStringLiteral("Print label &again"), false));
  EXPECT_TRUE(f.window.PrintLabelAgain("hub-1").startsWith("Labels are off"));
  f.window.ShowLabelsInUse(PrinterLabels("labels"));
  // Labels are on from here, so what stands in the way is the slot alone: hub-2 failed, hub-3 was
  // skipped, hub-4 is empty and hub-9 was never shown. The direct call must refuse each of them
  // with a reason, as the menu does.
  for (const char* slot : {"hub-2", "hub-3", "hub-4", "hub-9"}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(menuAction(slot).second);
    EXPECT_FALSE(f.window.PrintLabelAgain(slot).isEmpty());
  }
  EXPECT_TRUE(f.printedAgain.empty());

  EXPECT_TRUE(menuAction("hub-1").second);
  // Kept in a variable because the menu must live until its action has been triggered.
  const std::unique_ptr<QMenu> menu = f.window.TileMenu("hub-1");
  menu->actions().value(0)->trigger();
  ASSERT_EQ(f.printedAgain.size(), 1u);
  EXPECT_EQ(f.printedAgain[0].id, configured.id);
  // The id follows from the slot's name alone, so the start is compared too, to show that it is
  // this very session's record.
  EXPECT_EQ(f.printedAgain[0].report.started, configured.report.started);
  EXPECT_TRUE(f.messages.empty());
}

}  // namespace
}  // namespace corvel
