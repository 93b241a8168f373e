// The station window on the real station: tracker-sim programs plugged into a watched folder
// (their --link), one silent, one pulled out mid-session. The tiles' texts, states and
// accessible names, the counters, the lock, closing with a session running, and the export.
#include "station_window/station_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "history/history_database.h"
#include "history/history_record.h"
#include "label/label_module.h"
#include "station/station.h"
#include "station_window/labels_dialog.h"
#include "station_window/operator_dialog.h"
#include "station_window/remembered_labels.h"
#include "station_window/station_command_line.h"
#include "station_window/tile_wall.h"
#include "station_window/tile_widget.h"
#include "tests/support/cups_server.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel {
namespace {

const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
constexpr int WAIT_MS = 30'000;

struct PlugCase {
  const char* slot;
  std::vector<std::string> simArgs;
  // The tile once the scene has settled: its phase, accessible name and outcome text.
  SlotPhase phase;
  const char* accessibleName;
  const char* outcomeText;
  // The session's record once the window has closed: "result failed_step reason".
  const char* record;
};

QString TileOutcomeText(TileWidget& tile) {
  for (QLabel* label : tile.findChildren<QLabel*>()) {
    if (label->text().contains(QLatin1String("EMPTY")) ||
        label->text().contains(QLatin1String("RUNNING")) ||
        label->text().contains(QLatin1String("CONFIGURED")) ||
        label->text().contains(QLatin1String("FAILED"))) {
      return label->text();
    }
  }
  return {};
}

// corvel-station reads the history's options as corvel-provision does.
TEST(StationCommandLine, TheHistorysOptionsAsTheProvisioningCommandReadsThem) {
  const struct {
    QStringList arguments;
    bool refused;
  } cases[] = {
      // The clashes with --no-history are tried on the program itself (tests/station_window).
      {{"--station", " "}, true},
      {{"--history", ""}, true},
      {{"--no-history", "--station", "bench-1", "p.ini"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    const auto line = ParseStationCommandLine(QStringList{"corvel-station"} + c.arguments);
    EXPECT_EQ(line.action == StationCommandLine::Action::Refuse, c.refused)
        << c.arguments.join(u' ').toStdString();
  }
  const auto line = ParseStationCommandLine({"corvel-station", "--history",
                                             "postgresql://ops@db/corvel", "--station", "bench-1",
                                             "--history-key", "k", "--skip-done", "p.ini"});
  ASSERT_EQ(line.action, StationCommandLine::Action::Run);
  EXPECT_TRUE(line.history.enabled);
  EXPECT_EQ(line.history.db, QStringLiteral("postgresql://ops@db/corvel"));
  EXPECT_EQ(line.history.station, QStringLiteral("bench-1"));
  EXPECT_EQ(line.history.keyFile, QStringLiteral("k"));
  EXPECT_TRUE(line.history.skipDone);
  EXPECT_EQ(line.profile, QStringLiteral("p.ini"));
}

TEST(StationApp, ThreeTrackersOnTheWall) {
  const std::vector<PlugCase> plugs = {
      {"slot-1",
       {"--imei", "490154203237518"},
       SlotPhase::Configured,
       "slot-1: configured, IMEI 490154203237518",
       "\u2714 CONFIGURED",
       "ok  "},
      // Silent: still running when the window is closed, and ended as interrupted.
      {"slot-2",
       {"--fault", "silence"},
       SlotPhase::Running,
       "slot-2: running read_info, step 1 of 13",
       "\u25B6 RUNNING",
       "failed read_info interrupted"},
      // Pulled out mid-session: the session fails, the slot is empty again.
      {"slot-10",
       // Each reply held 200 ms: pulled out after Read Info, before the last step.
       {"--fault", "delay", "--delay-ms", "200", "--unplug-after-ms", "600"},
       SlotPhase::Empty,
       "slot-10: empty",
       "\u25CB EMPTY",
       "failed * line lost"},
  };

  QTemporaryDir work;
  const QString watched = work.filePath(QStringLiteral("slots"));
  ASSERT_TRUE(QDir().mkpath(watched));
  StationCommandLine line;
  line.profile = EXAMPLE_PROFILE;
  line.sameDeviceId = true;
  line.watchDir = watched;
  line.history.db = work.filePath(QStringLiteral("history.sqlite"));
  line.history.keyFile = work.filePath(QStringLiteral("history.key"));
  line.history.station = QStringLiteral("bench-1");
  line.history.operatorName = QStringLiteral("Jane Doe");
  StationApp app(line);
  StationWindow& window = app.Window();
  std::vector<QString> messages;
  window.showMessage = [&](const QString& message) { messages.push_back(message); };
  window.confirmClose = [](std::size_t running) { return running == 1; };
  app.Start();
  ASSERT_NE(app.CurrentStation(), nullptr) << window.HeaderText().toStdString();
  EXPECT_EQ(window.windowTitle(), "Corvel Station - example-profile.ini");
  EXPECT_TRUE(window.HeaderText().contains("device_password"));
  EXPECT_FALSE(window.HeaderText().contains("246810"));  // the example's password
  EXPECT_TRUE(window.HeaderText().contains("Station: bench-1"));
  // Named on the command line: not asked.
  EXPECT_TRUE(window.HeaderText().contains("Operator: Jane Doe"));

  std::vector<std::unique_ptr<testing::TrackerSimProcess>> sims;
  for (const PlugCase& plug : plugs) {
    auto args = plug.simArgs;
    args.insert(args.end(), {"--quiet", "--link", QDir(watched).filePath(plug.slot).toStdString()});
    sims.push_back(std::make_unique<testing::TrackerSimProcess>(args));
    ASSERT_TRUE(sims.back()->Started()) << plug.slot;
  }
  const auto settled = [&] {
    for (const PlugCase& plug : plugs) {
      TileWidget* tile = window.Wall().Tile(plug.slot);
      if (tile == nullptr || tile->State().phase != plug.phase) return false;
      if (plug.phase == SlotPhase::Empty && window.Records().size() < 2) return false;
    }
    return true;
  };
  ASSERT_TRUE(QTest::qWaitFor(settled, WAIT_MS)) << window.LogText().toStdString();

  std::vector<std::string> order;
  for (TileWidget* tile : window.Wall().Tiles()) order.push_back(tile->State().slot);
  EXPECT_EQ(order, (std::vector<std::string>{"slot-1", "slot-2", "slot-10"}));
  for (const PlugCase& plug : plugs) {
    SCOPED_TRACE(plug.slot);
    TileWidget& tile = *window.Wall().Tile(plug.slot);
    EXPECT_EQ(tile.accessibleName(), plug.accessibleName);
    EXPECT_EQ(TileOutcomeText(tile), plug.outcomeText);
    // The profile gives every tracker its device ID: known from the start of a session.
    bool showsId = false;
    for (QLabel* label : tile.findChildren<QLabel*>()) showsId |= label->text() == "ID 80571924603";
    EXPECT_EQ(showsId, plug.phase != SlotPhase::Empty);
  }
  EXPECT_TRUE(window.CounterText().startsWith("\u2714 Configured: 1\n\u2716 Failed: 1\n"))
      << window.CounterText().toStdString();

  // The lock, then the running session, keep the profile.
  window.SetLocked(true);
  EXPECT_TRUE(window.ChangeProfile(EXAMPLE_PROFILE).contains("locked"));
  window.SetLocked(false);
  EXPECT_TRUE(window.ChangeProfile(EXAMPLE_PROFILE).contains("running"));

  window.show();
  EXPECT_TRUE(window.close());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Records().size() == 3; }, WAIT_MS));
  for (const PlugCase& plug : plugs) {
    SCOPED_TRACE(plug.slot);
    const auto found =
        std::find_if(window.Records().begin(), window.Records().end(),
                     [&](const SessionRecord& record) { return record.report.slot == plug.slot; });
    ASSERT_NE(found, window.Records().end());
    QString got = QString::fromStdString(ResultWord(found->report) + " " +
                                         found->report.failedStep + " " + found->report.reason);
    QString expected = QString::fromLatin1(plug.record);
    if (expected.contains(u'*')) got.replace(QString::fromStdString(found->report.failedStep), "*");
    EXPECT_EQ(got, expected);
    // The profile's device ID, once its step was sent; none for a tracker stopped before it.
    if (found->report.ok) {
      EXPECT_EQ(found->deviceId, "80571924603");
    } else if (found->report.failedStep == "read_info") {
      EXPECT_EQ(found->deviceId, std::nullopt);
    }
  }

  const QString exported = work.filePath(QStringLiteral("run.jsonl"));
  QString error;
  ASSERT_TRUE(window.ExportReport(exported, error)) << error.toStdString();
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  EXPECT_EQ(content.count('\n'), 3);
  for (const PlugCase& plug : plugs) {
    EXPECT_TRUE(content.contains(QByteArray("\"slot\":\"") + plug.slot + '"')) << plug.slot;
  }
  EXPECT_TRUE(content.contains("\"station\":\"bench-1\""));
  EXPECT_EQ(content.count("\"operator\":\"Jane Doe\""), 3);
  // The exported records are the history's own: its ids and keyed fingerprints.
  for (const SessionRecord& record : window.Records()) {
    EXPECT_EQ(record.fingerprint.size(), 64u) << record.fingerprint;
    EXPECT_TRUE(content.contains(QByteArray::fromStdString(record.id)));
  }
  app.Finish();
  // Each one as the history holds it, to the byte: corvel-history lists the line exported.
  std::string listError;
  const auto place = ParseHistoryPlace(line.history.db, listError);
  ASSERT_TRUE(place) << listError;
  HistoryDatabase database(*place, HistoryDatabase::Use::Listing);
  ASSERT_TRUE(database.Open(HistoryDatabase::Opening::Read, listError)) << listError;
  std::vector<QByteArray> listed;
  ASSERT_TRUE(database.List(
      {},
      [&](const HistoryRow& row) {
        listed.emplace_back();
        AppendJsonLine(listed.back(), row);
      },
      listError))
      << listError;
  EXPECT_EQ(listed.size(), 3u);
  for (const SessionRecord& record : window.Records()) {
    const QByteArray exported = RecordsAsJsonLines(std::span(&record, 1));
    EXPECT_NE(std::find(listed.begin(), listed.end(), exported), listed.end())
        << exported.toStdString();
  }
}

// Pause in the window holds the station: a tracker plugged meanwhile waits, and starts on resume.
TEST(StationApp, PauseHoldsNewTrackersUntilResumed) {
  QTemporaryDir work;
  StationCommandLine line;
  line.profile = EXAMPLE_PROFILE;
  line.sameDeviceId = true;
  line.watchDir = work.path();
  line.history.enabled = false;
  line.history.operatorName = QStringLiteral("Jane Doe");
  StationApp app(line);
  app.Start();
  ASSERT_NE(app.CurrentStation(), nullptr);
  app.Window().SetPaused(true);
  testing::TrackerSimProcess sim(
      {"--quiet", "--imei", "490154203237518", "--link", work.filePath("hub-1").toStdString()});
  ASSERT_TRUE(sim.Started());
  const auto phase = [&]() -> std::optional<SlotPhase> {
    TileWidget* tile = app.Window().Wall().Tile("hub-1");
    if (tile == nullptr) return std::nullopt;
    return tile->State().phase;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == SlotPhase::Waiting; }, WAIT_MS));
  EXPECT_EQ(app.Window().Wall().Tile("hub-1")->accessibleName(), "hub-1: waiting");
  // An entry that is no tracker, made after the station has taken the tracker in: once the
  // station tells of it, it has gone on past the plug (and whatever the plug queued) and still
  // holds the tracker, no session started.
  QFile marker(work.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return app.Window().LogText().contains(QLatin1String("notes.txt: not a serial device"));
      },
      WAIT_MS))
      << app.Window().LogText().toStdString();
  EXPECT_EQ(phase(), SlotPhase::Waiting);
  EXPECT_EQ(app.CurrentStation()->Running(), 0u);
  app.Window().SetPaused(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == SlotPhase::Configured; }, WAIT_MS));
  EXPECT_EQ(app.Window().Counters().Configured(), 1u);
  app.Finish();
}

// Configures the tracker plugged in as `slot` and waits until its tile says so.
void ConfigureOne(StationApp& app, const QString& watched, const char* slot, const char* imei) {
  testing::TrackerSimProcess sim(
      {"--quiet", "--imei", imei, "--link", QDir(watched).filePath(slot).toStdString()});
  ASSERT_TRUE(sim.Started()) << slot;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const TileWidget* tile = app.Window().Wall().Tile(slot);
        return tile != nullptr && tile->State().phase == SlotPhase::Configured;
      },
      WAIT_MS))
      << app.Window().LogText().toStdString();
}

// A new operator between two trackers: the first record keeps the name it was made with, the
// next one carries the new name, and so does a profile chosen afterwards.
TEST(StationApp, TheOperatorNamedLastIsInTheRecordsOfLaterSessions) {
  QTemporaryDir work;
  StationCommandLine line;
  line.profile = EXAMPLE_PROFILE;
  line.sameDeviceId = true;
  line.watchDir = work.path();
  line.history.enabled = false;
  line.history.station = QStringLiteral("bench-1");
  line.history.operatorName = QStringLiteral("Jane Doe");
  StationApp app(line);
  StationWindow& window = app.Window();
  app.Start();
  ASSERT_NE(app.CurrentStation(), nullptr);
  ConfigureOne(app, work.path(), "hub-1", "490154203237518");
  EXPECT_EQ(window.Counters().Configured(), 1u);

  ASSERT_EQ(window.ChangeOperator(QStringLiteral("Sam Lee")), "");
  EXPECT_EQ(window.Counters().Total(), 0u);
  const RecordStamp& stamp = app.CurrentStation()->Stamp();
  EXPECT_EQ(stamp.operatorName, "Sam Lee");
  EXPECT_EQ(stamp.station, "bench-1");
  EXPECT_EQ(stamp.profile, "example-profile.ini");
  ConfigureOne(app, work.path(), "hub-2", "356938035643809");
  ASSERT_EQ(window.Records().size(), 2u);
  EXPECT_EQ(window.Records()[0].operatorName, "Jane Doe");
  EXPECT_EQ(window.Records()[1].operatorName, "Sam Lee");
  EXPECT_EQ(window.Counters().Configured(), 1u);

  ASSERT_EQ(window.ChangeProfile(EXAMPLE_PROFILE), "");
  ASSERT_NE(app.CurrentStation(), nullptr);
  EXPECT_EQ(app.CurrentStation()->Stamp().operatorName, "Sam Lee");
  app.Finish();
}

// Without --operator the station asks who is working it before it watches anything, and offers
// the name taken at the last start; Cancel runs with nobody named. The settings are the test's.
TEST(StationApp, AsksWhoIsWorkingAtStartAndOffersThatNameNextTime) {
  QTemporaryDir work;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("config"));
  StationCommandLine line;
  line.profile = EXAMPLE_PROFILE;
  line.sameDeviceId = true;
  line.watchDir = work.path();
  line.history.enabled = false;
  const auto question = [](StationApp& app) -> OperatorDialog* {
    OperatorDialog* dialog = nullptr;
    const bool asked = QTest::qWaitFor(
        [&] {
          dialog = app.Window().findChild<OperatorDialog*>();
          return dialog != nullptr && dialog->isVisible();
        },
        WAIT_MS);
    return asked ? dialog : nullptr;
  };
  {
    StationApp app(line);
    app.Start();
    OperatorDialog* dialog = question(app);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app.CurrentStation(), nullptr);
    EXPECT_EQ(dialog->NameEdit().text(), "");
    QTest::keyClicks(&dialog->NameEdit(), QStringLiteral("Jane Doe"));
    dialog->OkButton().click();
    ASSERT_NE(app.CurrentStation(), nullptr) << app.Window().HeaderText().toStdString();
    EXPECT_EQ(app.CurrentStation()->Stamp().operatorName, "Jane Doe");
    EXPECT_TRUE(app.Window().HeaderText().contains("Operator: Jane Doe"));
    app.Finish();
  }
  EXPECT_TRUE(QFile::exists(work.filePath("config/corvel-config/corvel-station.conf")));
  {
    StationApp app(line);
    app.Start();
    OperatorDialog* dialog = question(app);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->NameEdit().text(), "Jane Doe");
    dialog->reject();
    ASSERT_NE(app.CurrentStation(), nullptr) << app.Window().HeaderText().toStdString();
    EXPECT_EQ(app.CurrentStation()->Stamp().operatorName, std::nullopt);
    EXPECT_TRUE(app.Window().HeaderText().contains("Operator: (nobody named)"));
    app.Finish();
  }
}

// What the window starts with: nothing is watched until a good profile and the history are.
TEST(StationApp, WatchesOnlyWithAGoodProfileAndHistory) {
  QTemporaryDir work;
  const QString bad = work.filePath(QStringLiteral("bad.ini"));
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[tracker]\ndevice_password = 12345\n");
  file.close();
  struct StartCase {
    const char* name;
    std::optional<QString> profile;
    bool history;
    bool sameDeviceId;
    bool watching;
    const char* header;  // a line the top of the window shows
  };
  const std::vector<StartCase> cases = {
      {"no profile: the dialog, cancelled", std::nullopt, false, false, false, "No profile"},
      {"a refused profile", bad, false, false, false,
       "device_password: must be exactly 6 characters"},
      {"a history that cannot be opened", EXAMPLE_PROFILE, true, true, false,
       "The history cannot be opened: "},
      // The example's device_id would make every tracker plugged in one device to the server.
      {"a device_id for every tracker, not meant", EXAMPLE_PROFILE, false, false, false,
       "the profile's device_id would go to every tracker: use --device-ids FILE, or "
       "--same-device-id if every tracker must have it"},
      {"a good profile", EXAMPLE_PROFILE, false, true, true, "Profile: example-profile.ini"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    StationCommandLine line;
    line.profile = c.profile;
    line.watchDir = work.path();
    line.history.enabled = c.history;
    line.sameDeviceId = c.sameDeviceId;
    // A folder no one can make: the history cannot be opened there.
    line.history.db = QStringLiteral("/proc/corvel-none/history.sqlite");
    line.history.keyFile = work.filePath(QStringLiteral("history.key"));
    line.history.operatorName = QStringLiteral("Jane Doe");
    StationApp app(line);
    // The file dialog, if one comes, is cancelled.
    bool asked = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        asked = true;
        dialog->close();
      }
    });
    canceller.start(10);
    app.Start();
    // Start asks for a profile, when it does, from the event loop: a call queued after Start has
    // run once that question has been asked (and cancelled).
    bool started = false;
    QTimer::singleShot(0, &canceller, [&] { started = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started && (asked || c.profile); }, WAIT_MS));
    canceller.stop();
    EXPECT_EQ(asked, !c.profile.has_value());
    EXPECT_EQ(app.CurrentStation() != nullptr, c.watching);
    EXPECT_TRUE(app.Window().HeaderText().contains(QLatin1String(c.header)))
        << app.Window().HeaderText().toStdString();
    app.Finish();
  }
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

QString TileText(TileWidget& tile) {
  QStringList texts;
  for (QLabel* label : tile.findChildren<QLabel*>()) texts << label->text();
  return texts.join(u'|');
}

// Labels on the real station, made by the labels' module: the tracker configured has its label
// in the folder, "Print label again" writes it again from the record, and one that cannot be
// made is a warning on the tile, which stays configured.
TEST(StationApp, ATrackerConfiguredIsLabelledAndItsLabelPrintedAgain) {
  UseLabelModuleAt(QStringLiteral(CORVEL_LABEL_MODULE));
  QTemporaryDir work;
  const QString watched = work.filePath(QStringLiteral("slots"));
  const QString labels = work.filePath(QStringLiteral("labels"));
  ASSERT_TRUE(QDir().mkpath(watched) && QDir().mkpath(labels));
  StationCommandLine line;
  line.profile = EXAMPLE_PROFILE;
  line.sameDeviceId = true;
  line.watchDir = watched;
  line.history.enabled = false;
  line.history.operatorName = QStringLiteral("Jane Doe");
  LabelChoice choice;
  choice.target = LabelChoice::Target::Folder;
  choice.folder = labels;
  line.labels = choice;
  std::string error;
  auto maker = OpenLabels(choice, error);
  ASSERT_TRUE(maker) << error;
  StationApp app(line, {}, std::move(maker));
  StationWindow& window = app.Window();
  std::vector<QString> messages;
  window.showMessage = [&](const QString& message) { messages.push_back(message); };
  app.Start();
  ASSERT_NE(app.CurrentStation(), nullptr) << window.HeaderText().toStdString();
  EXPECT_TRUE(window.HeaderText().contains("Labels: written to " + labels + ", 62x29 mm"));

  testing::TrackerSimProcess sim({"--quiet", "--imei", "490154203237518", "--link",
                                  QDir(watched).filePath("hub-1").toStdString()});
  ASSERT_TRUE(sim.Started());
  const QString pdf = QDir(labels).filePath(QStringLiteral("490154203237518.pdf"));
  const auto labelLines = [&] { return window.LogText().count(QStringLiteral("label written")); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return labelLines() == 1; }, WAIT_MS))
      << window.LogText().toStdString();
  EXPECT_TRUE(QFile::exists(pdf));
  TileWidget& tile = *window.Wall().Tile("hub-1");
  EXPECT_TRUE(TileText(tile).contains("label written, unplug it")) << TileText(tile).toStdString();

  ASSERT_TRUE(QFile::remove(pdf));
  EXPECT_EQ(window.PrintLabelAgain("hub-1"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return labelLines() == 2; }, WAIT_MS))
      << window.LogText().toStdString();
  EXPECT_TRUE(QFile::exists(pdf));

  // The folder gone: the label fails, the tracker stays configured and counted so.
  ASSERT_TRUE(QDir(labels).removeRecursively());
  EXPECT_EQ(window.PrintLabelAgain("hub-1"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.LogText().contains("label failed: "); }, WAIT_MS))
      << window.LogText().toStdString();
  EXPECT_EQ(tile.State().phase, SlotPhase::Configured);
  EXPECT_TRUE(TileText(tile).contains("\u26A0 label failed: ")) << TileText(tile).toStdString();
  EXPECT_TRUE(tile.accessibleName().contains("configured, label failed: "));
  EXPECT_EQ(window.Counters().Configured(), 1u);
  EXPECT_TRUE(messages.empty());
  app.Finish();
}

// Options > Labels... at a running station: a session under way when OK is pressed gets no label,
// the next one does; the choice is the station's next start's.
TEST(StationApp, LabelsChosenApplyToTheSessionsStartedAfterAndAreKeptForTheNextStart) {
  UseLabelModuleAt(QStringLiteral(CORVEL_LABEL_MODULE));
  QTemporaryDir work;
  // The settings of this test alone: no other test's station starts with these labels.
  qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
  const QString watched = work.filePath(QStringLiteral("slots"));
  const QString labels = work.filePath(QStringLiteral("labels"));
  ASSERT_TRUE(QDir().mkpath(watched) && QDir().mkpath(labels));
  StationCommandLine line;
  line.profile = EXAMPLE_PROFILE;
  line.sameDeviceId = true;
  line.watchDir = watched;
  line.history.enabled = false;
  line.history.operatorName = QStringLiteral("Jane Doe");
  LabelChoice choice;
  choice.target = LabelChoice::Target::Folder;
  choice.folder = labels;
  std::vector<std::unique_ptr<testing::TrackerSimProcess>> sims;
  const auto plug = [&](const char* slot, const char* imei, std::vector<std::string> more = {}) {
    more.insert(more.end(), {"--quiet", "--imei", imei, "--link",
                             QDir(watched).filePath(QString::fromLatin1(slot)).toStdString()});
    sims.push_back(std::make_unique<testing::TrackerSimProcess>(more));
    ASSERT_TRUE(sims.back()->Started());
  };
  const auto phaseOf = [](StationWindow& window, const char* slot) {
    TileWidget* tile = window.Wall().Tile(slot);
    return tile == nullptr ? SlotPhase::Empty : tile->State().phase;
  };
  {
    StationApp app(line);
    StationWindow& window = app.Window();
    app.Start();
    ASSERT_NE(app.CurrentStation(), nullptr);
    EXPECT_TRUE(window.HeaderText().contains("Labels: off"));
    // Each reply held 100 ms: still running when the labels are turned on.
    plug("hub-1", "490154203237518", {"--fault", "delay", "--delay-ms", "100"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return phaseOf(window, "hub-1") == SlotPhase::Running; }, WAIT_MS));
    EXPECT_EQ(window.ChangeLabels(choice), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return phaseOf(window, "hub-1") == SlotPhase::Configured; },
                                WAIT_MS));
    plug("hub-2", "356938035643809");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.LogText().contains("label written"); }, WAIT_MS))
        << window.LogText().toStdString();
    EXPECT_EQ(QDir(labels).entryList(QDir::Files), QStringList{"356938035643809.pdf"});
    EXPECT_EQ(window.LogText().count(QStringLiteral("label ")), 1)
        << window.LogText().toStdString();
    app.Finish();
  }

  const auto remembered = RememberedLabels();
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->target, LabelChoice::Target::Folder);
  EXPECT_EQ(remembered->folder, labels);
  sims.clear();
  StationApp next(line);
  next.Start();
  EXPECT_TRUE(next.Window().HeaderText().contains("Labels: written to " + labels));
  plug("hub-1", "490154203237518");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return next.Window().LogText().contains("label written"); }, WAIT_MS))
      << next.Window().LogText().toStdString();
  EXPECT_TRUE(QFile::exists(QDir(labels).filePath(QStringLiteral("490154203237518.pdf"))));
  next.Finish();
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// Options > Labels... offers the queues of the print server libcups is set to (here the test's
// own), its default first; a name it does not list may still be typed, and an empty one is
// refused as before.
TEST(StationApp, TheLabelsDialogOffersTheServersQueuesDefaultFirst) {
  UseLabelModuleAt(QStringLiteral(CORVEL_LABEL_MODULE));
  QTemporaryDir work;
  qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
  testing::CupsServer cups;
  std::string error;
  ASSERT_TRUE(cups.Start(error)) << error;
  for (const QString& queue : {QStringLiteral("desk"), QStringLiteral("labels")}) {
    ASSERT_TRUE(cups.AddQueue(queue, work.filePath(queue + ".out"), error)) << error;
  }
  ASSERT_TRUE(cups.SetDefault(QStringLiteral("labels"), error)) << error;
  StationCommandLine line;
  line.history.enabled = false;
  line.history.operatorName = QStringLiteral("Jane Doe");
  StationApp app(line);
  LabelsDialog* dialog = app.Window().OpenLabelsDialog();
  ASSERT_NE(dialog, nullptr);

  QComboBox& box = dialog->PrinterBox();
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0), "labels");
  EXPECT_EQ(box.itemText(1), "desk");
  dialog->OnBox().setChecked(true);
  EXPECT_TRUE(dialog->PrinterButton().isChecked());
  EXPECT_EQ(dialog->PrinterEdit().text(), "labels");
  EXPECT_EQ(dialog->ProblemText(), "");

  dialog->PrinterEdit().clear();
  EXPECT_TRUE(dialog->ProblemText().startsWith("Name the print queue"));
  EXPECT_FALSE(dialog->OkButton().isEnabled());
  QTest::keyClicks(&dialog->PrinterEdit(), QStringLiteral("nosuch"));
  EXPECT_EQ(dialog->ProblemText(), "");
  dialog->OkButton().click();
  EXPECT_EQ(app.Window().Labels().target, LabelChoice::Target::Printer);
  EXPECT_EQ(app.Window().Labels().printer, "nosuch");
  app.Finish();
}

}  // namespace
}  // namespace corvel
