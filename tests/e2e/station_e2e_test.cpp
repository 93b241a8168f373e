// corvel-provision --watch as an operator runs it: a watched folder, tracker-sim programs
// plugged into it (their --link) and pulled out, the report lines and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

// Runs the station program as a child process and judges it by what it leaves behind: the JSON
// report, standard error and the exit status. A Scene owns everything one run needs; a test calls
// Start, plugs emulators by linking their terminals into the watched folder, waits for report
// lines, then calls Finish before it reads the final report. The scenario table gives each row a
// fresh Scene and compares the lines as short texts. The refusal tests run the program directly,
// since there it must end by itself, and the label test uses a Scene again.
const QString PROGRAM = QStringLiteral(CORVEL_PROVISION_PATH);
const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
constexpr auto IMEI_A = "490154203237518";
// Also the number an emulator reports when it is plugged without --imei, which is why outcomes of
// such plugs contain it.
constexpr auto IMEI_B = "356938035643809";
// A ceiling, not a delay: the Scene's waiting loops leave as soon as their condition holds or the
// station ends.
constexpr int WAIT_MS = 30'000;

// One station run: the folder it watches, the emulators plugged into it, its report.
class Scene {
 public:
  // The folder is made here rather than in Start, because some scenarios plug a tracker before the
  // station runs.
  Scene() : watched(work.filePath(QStringLiteral("slots"))) { QDir().mkpath(watched); }
  // A scenario that returned early may leave the station running. It is killed and waited for
  // here, before the members go and the temporary folder is deleted under it.
  ~Scene() {
    if (station.state() != QProcess::NotRunning) {
      station.kill();
      station.waitForFinished();
    }
  }

  QString Slot(const QString& name) const { return watched + u'/' + name; }
  const QString& Watched() const { return watched; }

  void Start(const QStringList& extra = {}) {
    // Each scene records into a history of its own, never the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    station.setProcessEnvironment(environment);
    // The extra options go before the profile, which stays the last argument.
    station.start(PROGRAM, QStringList{"--watch", "--watch-dir", watched, "--same-device-id",
                                       "--report", ReportPath()} +
                               extra + QStringList{EXAMPLE_PROFILE});
    // waitForReadyRead watches the current read channel, which is standard output by default.
    // Without this line, text on standard error would not wake the waits below.
    station.setReadChannel(QProcess::StandardError);
    // Trackers are plugged only once the station says it is ready.
    QElapsedTimer waited;
    waited.start();
    // Short slices let the loop notice a station that has ended instead of sitting out the whole
    // limit. Each read is added to err and the search covers all of it, so a word that arrives in
    // two pieces is still found.
    while (!err.contains(QStringLiteral("ready")) && waited.elapsed() < WAIT_MS &&
           station.state() != QProcess::NotRunning) {
      station.waitForReadyRead(100);
      err += QString::fromUtf8(station.readAllStandardError());
    }
    // A failed ASSERT returns from Start only; the scenario that called it carries on.
    ASSERT_TRUE(err.contains(QStringLiteral("ready"))) << err.toStdString();
  }

  // Frames leaves out --quiet, so that the test can wait for the "-> " lines an emulator prints
  // for the frames it receives.
  enum class Prints { Nothing, Frames };
  // The link is the act of plugging in: Plug("slot-1", {"--imei", IMEI_A}) runs the emulator with
  // --imei, --quiet and --link <watched>/slot-1.
  TrackerSimProcess& Plug(const QString& slot, std::vector<std::string> args = {},
                          Prints prints = Prints::Nothing) {
    if (prints == Prints::Nothing) args.push_back("--quiet");
    args.insert(args.end(), {"--link", Slot(slot).toStdString()});
    sims.push_back(std::make_unique<TrackerSimProcess>(std::move(args)));
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_TRUE(sims.back()->Started()) << slot.toStdString();
    return *sims.back();
  }

  // An emulator not plugged in yet.
  TrackerSimProcess& Emulator(std::vector<std::string> args = {}) {
    // No --link is given, so the station sees this emulator only once the test links its
    // PortPath() into the folder.
    args.push_back("--quiet");
    sims.push_back(std::make_unique<TrackerSimProcess>(std::move(args)));
    EXPECT_TRUE(sims.back()->Started());
    return *sims.back();
  }

  // Waits for the station's first `count` report lines (or its end).
  void WaitForReports(std::size_t count) {
    QElapsedTimer waited;
    waited.start();
    // The report file is read afresh on each pass; the 50 ms slice sets the pace when the station
    // prints nothing. Running out of time is no failure here: the missing line shows up when the
    // outcomes are compared.
    while (Reports().size() < count && waited.elapsed() < WAIT_MS &&
           station.state() != QProcess::NotRunning) {
      station.waitForReadyRead(50);
      err += QString::fromUtf8(station.readAllStandardError());
    }
  }

  // Waits until the station's standard error holds `text` (or the station ends).
  bool WaitForErr(const QString& text) {
    QElapsedTimer waited;
    waited.start();
    while (!err.contains(text) && waited.elapsed() < WAIT_MS &&
           station.state() != QProcess::NotRunning) {
      station.waitForReadyRead(50);
      err += QString::fromUtf8(station.readAllStandardError());
    }
    // Searched once more after the loop, because the text may have come with the last read before
    // the station ended or the time ran out.
    return err.contains(text);
  }

  // Ctrl+C when still running; the exit status.
  int Finish() {
    // Sent by hand because QProcess offers only SIGTERM and SIGKILL. A station that has ended by
    // itself gets no signal.
    if (station.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(station.processId()), SIGINT);
    }
    station.waitForFinished(WAIT_MS);
    err += QString::fromUtf8(station.readAllStandardError());
    // A station that crashed gives -1, which matches no expected status.
    return station.exitStatus() == QProcess::NormalExit ? station.exitCode() : -1;
  }

  std::vector<QJsonObject> Reports() const {
    QFile file(ReportPath());
    std::vector<QJsonObject> objects;
    // No file yet simply means no reports, so the waits can poll before the station has written
    // anything.
    if (!file.open(QIODevice::ReadOnly)) return objects;
    for (const QByteArray& line : file.readAll().split('\n')) {
      // The newline after the last line leaves an empty piece, which is skipped. A line that is
      // not JSON still counts, as an empty object, and then fails the comparison.
      if (!line.isEmpty()) objects.push_back(QJsonDocument::fromJson(line).object());
    }
    return objects;
  }

  QString ReportPath() const { return work.filePath(QStringLiteral("report.jsonl")); }
  const QString& Err() const { return err; }
  QProcess& Station() { return station; }

 private:
  // Declared first because watched is built from it, and so destroyed last, after the emulators
  // and the station that use the folder.
  QTemporaryDir work;
  QString watched;
  QProcess station;
  QString err;
  // Held by pointer so that the references Plug and Emulator return stay valid when the vector
  // grows.
  std::vector<std::unique_ptr<TrackerSimProcess>> sims;
};

// A report line in a few words: "slot result [failed_step reason] [imei]"; "*" matches any step.
QString Outcome(const QJsonObject& line, bool anyStep) {
  QString text = line["slot"].toString() + u' ' + line["result"].toString();
  // A silent tracker gives "slot-3 failed read_info interrupted", or "slot-3 failed * interrupted"
  // with anyStep.
  if (line["result"].toString() == QStringLiteral("failed")) {
    text += u' ' + (anyStep ? QStringLiteral("*") : line["failed_step"].toString()) + u' ' +
            line["reason"].toString();
  }
  // Present only if Read Info was answered: a tracker silent from the start has no number here,
  // while one pulled out in a later step has.
  if (line["imei"].isString()) text += u' ' + line["imei"].toString();
  return text;
}

// One row of the table. The outcomes must match the report completely, with repeats counted; a
// notice only has to occur somewhere in standard error.
struct PlugScenario {
  const char* name;
  std::function<void(Scene&)> act;  // starts the station, plugs, unplugs, waits for reports
  QStringList outcomes;             // every report line, in any order
  QStringList notices;              // on standard error
  int exitCode;
};

// The outcomes of the flood scenario: 7 gives "f007 ok 356938035643809". All its trackers report
// the same IMEI, so only the slot tells them apart, and the padding must match that of the links
// made there.
QStringList Flood(int count) {
  QStringList outcomes;
  for (int i = 0; i < count; ++i) {
    outcomes << QStringLiteral("f%1 ok 356938035643809").arg(i, 3, 10, QChar(u'0'));
  }
  return outcomes;
}

// An ASSERT inside a row's act leaves only that lambda; the checks after it still run for the row,
// and the rows that follow too.
TEST(Station, PlugScenarios) {
  const std::vector<PlugScenario> scenarios = {
      {"three plugged, one silent: the silent one is still running at Ctrl+C",
       [](Scene& s) {
         s.Start();
         s.Plug("slot-1", {"--imei", IMEI_A});
         s.Plug("slot-2", {"--imei", IMEI_B, "--fault", "split"});
         s.Plug("slot-3", {"--fault", "silence"});
         // Real time by its nature (the station's own clock): the other two and the Ctrl+C take
         // seconds even on a busy machine, well within the silent one's real 20 s.
         s.WaitForReports(2);
       },
       {"slot-1 ok 490154203237518", "slot-2 ok 356938035643809",
        "slot-3 failed read_info interrupted"},
       {"station: 3 trackers", "2 configured, 0 skipped, 1 failed"},
       1},
      {"unplugged mid-session, beside one left alone",
       [](Scene& s) {
         s.Start();
         // Read Info answered, then nothing: the session waits in its second step until the
         // tracker is pulled out, once that step's frame has arrived (the IMEI taken by then).
         auto& pulled =
             s.Plug("slot-1", {"--fault", "none:1", "--fault", "silence"}, Scene::Prints::Frames);
         s.Plug("slot-2");
         // rfind with position 0 is a test for "starts with".
         const auto command = [](const std::string& l) { return l.rfind("-> ", 0) == 0; };
         const auto readInfo = pulled.WaitForLine(command, std::chrono::milliseconds(WAIT_MS));
         ASSERT_TRUE(readInfo);
         // The search starts after the line already found; otherwise the Read Info frame would
         // match a second time and the pull could come too early.
         ASSERT_TRUE(
             pulled.WaitForLine(command, std::chrono::milliseconds(WAIT_MS), *readInfo + 1));
         ::kill(pulled.Pid(), SIGUSR1);
         s.WaitForReports(2);
       },
       {"slot-1 failed * line lost 356938035643809", "slot-2 ok 356938035643809"},
       {},
       1},
      {"unplugged and replugged with another IMEI: a new session; staying plugged: none",
       [](Scene& s) {
         s.Start();
         auto& first = s.Plug("slot-1", {"--imei", IMEI_A});
         // The first session has to be over before the pull, or it would be reported as a lost
         // line instead of ok.
         s.WaitForReports(1);
         first.Stop();  // removes its link and closes its line
         // Uses the same link path as the first tracker, so this has to come after Stop has
         // removed that link.
         s.Plug("slot-1", {"--imei", IMEI_B});
         s.WaitForReports(2);
       },
       {"slot-1 ok 490154203237518", "slot-1 ok 356938035643809"},
       {"station: 2 trackers"},
       0},
      {"the same tracker plugged again with --skip-done: only Read Info, skipped",
       [](Scene& s) {
         // The skip rests on the history the first plug leaves in this scene's own data folder.
         s.Start({"--skip-done", "--station", "bench-9"});
         auto& first = s.Plug("slot-1", {"--imei", IMEI_A});
         s.WaitForReports(1);
         first.Stop();
         s.Plug("slot-1", {"--imei", IMEI_A});
         s.WaitForReports(2);
       },
       {"slot-1 ok 490154203237518", "slot-1 skipped 490154203237518"},
       {"station: 2 trackers", "1 configured, 1 skipped, 0 failed"},
       0},
      {"a file and a dangling link are not trackers",
       [](Scene& s) {
         s.Start();
         QFile notes(s.Slot("notes.txt"));
         ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
         notes.close();
         ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/ttyUSB9"), s.Slot("ghost")));
         // The two entries above produce no report line, so a real tracker gives the scene one to
         // wait for.
         s.Plug("slot-1");
         s.WaitForReports(1);
       },
       {"slot-1 ok 356938035643809"},
       {"notes.txt: not a serial device", "ghost: not a serial device"},
       0},
      {"two names for one device: one session, the second named",
       [](Scene& s) {
         s.Start();
         auto& sim = s.Plug("slot-1");
         ASSERT_TRUE(QFile::link(QString::fromStdString(sim.PortPath()), s.Slot("slot-1b")));
         s.WaitForReports(1);
       },
       {"slot-1 ok 356938035643809"},
       {"slot-1b: the same device as slot-1"},
       0},
      {"present at start: left alone",
       [](Scene& s) {
         s.Plug("early");
         s.Start();
         s.Plug("slot-2");
         s.WaitForReports(1);
       },
       {"slot-2 ok 356938035643809"},
       {},
       0},
      {"present at start with --include-present: configured",
       [](Scene& s) {
         s.Plug("early", {"--imei", IMEI_A});
         s.Start({"--include-present"});
         s.WaitForReports(1);
       },
       {"early ok 490154203237518"},
       {},
       0},
      {"an adapter that never becomes ready fails at open after its retries",
       [](Scene& s) {
         // A terminal whose other side is never unlocked: opening it fails every time.
         const int master = posix_openpt(O_RDWR | O_NOCTTY);
         ASSERT_GE(master, 0);
         // The link is in place before Start, hence --include-present below. ptsname returns a
         // shared static buffer, which is copied into a QString at once.
         ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(ptsname(master)), s.Slot("stuck")));
         s.Start({"--include-present"});
         // The master side stays open until the report is in. Closing it sooner would remove the
         // /dev/pts entry and turn this into the dangling link case.
         s.WaitForReports(1);
         ::close(master);
       },
       {"stuck failed open"},
       {},
       1},
      {"a flood: 100 trackers linked in within a few milliseconds, each served once",
       [](Scene& s) {
         s.Start({"--quiet"});
         // The emulators first, each ready; then every link at once.
         std::vector<std::string> ports;
         for (int i = 0; i < 100; ++i) ports.push_back(s.Emulator().PortPath());
         // Making a link is a single quick call, so the entries arrive in a burst; starting an
         // emulator for each would spread them out.
         for (int i = 0; i < 100; ++i) {
           ASSERT_TRUE(QFile::link(QString::fromStdString(ports[static_cast<std::size_t>(i)]),
                                   s.Slot(QStringLiteral("f%1").arg(i, 3, 10, QChar(u'0')))));
         }
         s.WaitForReports(100);
       },
       Flood(100),
       {"station: 100 trackers", "100 configured"},
       0},
      {"the watched folder removed: running sessions end, then the station",
       [](Scene& s) {
         s.Start();
         s.Plug("slot-1", {"--fault", "silence"});
         // Without this wait the folder could vanish before there is a session to end, and no
         // report line would be written.
         ASSERT_TRUE(s.WaitForErr(QStringLiteral("slot-1: tracker plugged in")));  // begun
         QDir(s.Watched()).removeRecursively();
         // The station has to end on its own here. Finish then sends no Ctrl+C, which would
         // otherwise give the reason "interrupted" in place of "line lost".
         s.Station().waitForFinished(WAIT_MS);
       },
       {"slot-1 failed read_info line lost"},
       {"was removed"},
       1},
  };
  const QRegularExpression utc(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
  for (const PlugScenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    Scene scene;
    scenario.act(scene);
    // Finish comes before Reports, because a session still running writes its line only when
    // Ctrl+C interrupts it.
    const int status = scene.Finish();
    const auto reports = scene.Reports();
    QStringList got;
    for (const QJsonObject& line : reports) {
      // The step is ignored only if the row asks for that with "*", as the tracker pulled
      // mid-session does. In other rows the step has to match.
      const bool anyStep = scenario.outcomes.contains(Outcome(line, true));
      QString outcome = Outcome(line, anyStep);
      // An unopened adapter's reason is the system's own words.
      if (line["failed_step"].toString() == QStringLiteral("open")) {
        outcome = line["slot"].toString() + QStringLiteral(" failed open");
      }
      got << outcome;
      EXPECT_TRUE(utc.match(line["started"].toString()).hasMatch())
          << line["started"].toString().toStdString();
      // The port is the terminal itself, not the link in the watched folder through which the
      // tracker was found.
      EXPECT_TRUE(line["port"].toString().startsWith(QStringLiteral("/dev/pts/")))
          << line["port"].toString().toStdString();
    }
    QStringList expected = scenario.outcomes;
    // Sessions run side by side and finish in no fixed order, so both lists are sorted. Sorting
    // keeps duplicates, so a tracker served twice still fails.
    got.sort();
    expected.sort();
    EXPECT_EQ(got.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    for (const QString& notice : scenario.notices) {
      EXPECT_TRUE(scene.Err().contains(notice)) << notice.toStdString() << " in\n"
                                                << scene.Err().toStdString();
    }
    EXPECT_EQ(status, scenario.exitCode) << scene.Err().toStdString();
  }
}

TEST(Station, UsageErrorsWatchNothing) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("a-file")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::vector<std::pair<const char*, QStringList>> cases = {
      {"--watch with a PORT", {"--watch", EXAMPLE_PROFILE, "/dev/ttyUSB0"}},
      {"--watch without a profile", {"--watch"}},
      {"--watch-dir without --watch", {"--watch-dir", dir.path(), EXAMPLE_PROFILE, "/dev/ttyS0"}},
      {"--include-present without --watch", {"--include-present", EXAMPLE_PROFILE, "/dev/ttyS0"}},
      {"a folder that does not exist",
       {"--watch", "--same-device-id", "--watch-dir", dir.filePath("missing"), EXAMPLE_PROFILE}},
      {"a file for a folder",
       {"--watch", "--same-device-id", "--watch-dir", file.fileName(), EXAMPLE_PROFILE}},
      {"a missing profile", {"--watch", "--watch-dir", dir.path(), dir.filePath("none.ini")}},
  };
  for (const auto& [name, arguments] : cases) {
    QProcess process;
    process.start(PROGRAM, arguments);
    ASSERT_TRUE(process.waitForFinished(WAIT_MS)) << name;
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Status 2 sets a refused command line apart from 1, which a station returns after a tracker
    // failed.
    EXPECT_EQ(process.exitCode(), 2) << name << ": " << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("ready"))) << name;
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << name;
  }
}

// A socket names file is checked whole before anything is watched, and refused by its line.
TEST(Station, SocketNamesAreRefusedByTheirLine) {
  QTemporaryDir dir;
  // The file is closed when the lambda returns, so its text is on disk before the program is
  // started on it.
  const auto write = [&dir](const char* name, const QByteArray& text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  };
  const QString good = write("good.ini", "[sockets]\n1 = pci-0000:00:14.0-usb-0:1.1:1.0-port0\n");
  const QString twice = write("twice.ini", "[sockets]\n1 = a\n# b\n1 = b\n");
  const QString outside = write("outside.ini", "1 = a\n");
  const QString badLabel = write("label.ini", "[sockets]\nslot/1 = a\n");
  const struct {
    const char* name;
    QStringList arguments;
    QString expected;
  } cases[] = {
      {"--sockets without --watch",
       {"--sockets", good, EXAMPLE_PROFILE, "/dev/ttyS0"},
       "need --watch"},
      {"--sockets with --watch-dir",
       {"--watch", "--watch-dir", dir.path(), "--sockets", good, EXAMPLE_PROFILE},
       "--watch-dir's entries are named already"},
      {"a label given twice",
       {"--watch", "--same-device-id", "--sockets", twice, EXAMPLE_PROFILE},
       twice + ":4: the label \"1\" is given twice (first on line 2)"},
      {"a line outside [sockets]",
       {"--watch", "--same-device-id", "--sockets", outside, EXAMPLE_PROFILE},
       outside + ":1: a line outside [sockets]"},
      {"a bad label",
       {"--watch", "--same-device-id", "--sockets", badLabel, EXAMPLE_PROFILE},
       badLabel + ":2: \"slot/1\" is not a label"},
      {"a file that cannot be read",
       {"--watch", "--same-device-id", "--sockets", dir.filePath("none.ini"), EXAMPLE_PROFILE},
       dir.filePath("none.ini") + ": cannot be read"},
      {"learning with a profile", {"--learn-sockets", good, EXAMPLE_PROFILE}, "takes nothing else"},
      {"learning into a refused file", {"--learn-sockets", twice}, twice + ":4: "},
  };
  for (const auto& c : cases) {
    QProcess process;
    process.start(PROGRAM, c.arguments);
    ASSERT_TRUE(process.waitForFinished(WAIT_MS)) << c.name;
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << c.name << ": " << err.toStdString();
    EXPECT_TRUE(err.contains(c.expected)) << c.name << ": " << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("station ready"))) << c.name;
  }

  // Learning that ends before any adapter is plugged leaves the file as it was.
  QProcess learning;
  learning.start(PROGRAM, {"--learn-sockets", good});
  // Gives the program end of input at once, so that learning ends without an adapter.
  learning.closeWriteChannel();
  ASSERT_TRUE(learning.waitForFinished(WAIT_MS));
  // Status 1, not 2: the file was accepted, but nothing was learned.
  EXPECT_EQ(learning.exitCode(), 1) << learning.readAllStandardError().toStdString();
  QFile kept(good);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // Compared byte for byte, so even a rewrite with the same entries in another layout would fail.
  EXPECT_EQ(kept.readAll(), "[sockets]\n1 = pci-0000:00:14.0-usb-0:1.1:1.0-port0\n");
}

// A station with labels: the tracker configured has its label while the silent one beside it is
// still running; that one, interrupted, gets none. Each report line says which.
TEST(StationLabels, ATrackerConfiguredHasItsLabelOneThatFailedHasNone) {
  Scene scene;
  QTemporaryDir labels;
  scene.Start({"--label-dir", labels.path()});
  scene.Plug("slot-1", {"--imei", IMEI_A});
  scene.Plug("slot-2", {"--fault", "silence"});
  // Real time by its nature (the station's own clock): the label and the Ctrl+C come within the
  // silent one's real 20 s.
  scene.WaitForReports(1);
  ASSERT_TRUE(scene.WaitForErr(QStringLiteral("slot-1: label written\n")))
      << scene.Err().toStdString();
  // Checked while slot-2 is still running, so the label cannot have waited for the whole station
  // to end. The file is named after the IMEI.
  EXPECT_EQ(QDir(labels.path()).entryList(QDir::Files), QStringList{"490154203237518.pdf"});
  EXPECT_EQ(scene.Finish(), 1) << scene.Err().toStdString();

  std::map<QString, QJsonObject> bySlot;
  // Keyed by slot because the order of the lines does not matter here.
  for (const QJsonObject& line : scene.Reports()) bySlot[line["slot"].toString()] = line;
  ASSERT_EQ(bySlot.size(), 2u);
  EXPECT_EQ(bySlot["slot-1"]["result"], "ok");
  EXPECT_EQ(bySlot["slot-1"]["label"], "written");
  EXPECT_EQ(bySlot["slot-2"]["reason"], "interrupted");
  // contains must come first: operator[] on a non-const QJsonObject inserts a null for a missing
  // key, so a line without the field would look the same as one with an explicit null.
  EXPECT_TRUE(bySlot["slot-2"].contains("label") && bySlot["slot-2"]["label"].isNull());
  // Checked again after Finish, since the interrupted session could have written a label on its
  // way out.
  EXPECT_EQ(QDir(labels.path()).entryList(QDir::Files), QStringList{"490154203237518.pdf"});
  EXPECT_FALSE(scene.Err().contains(QStringLiteral("slot-2: label")));
}

}  // namespace
}  // namespace corvel::testing
