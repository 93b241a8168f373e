// corvel-provision --watch on udev's path, as on a machine with a USB hub: serial adapters mocked
// with umockdev plugged into the hub's sockets and pulled out, the tracker on each line played in
// this process, the report lines and the exit status. Each row is one station run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "tests/support/frame_runs.h"
#include "tests/udev/mock_adapters.h"
#include "tests/udev/mock_tracker.h"
#include "tests/udev/watch_station.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto IMEI_A = "490154203237518";
constexpr auto IMEI_B = "356938035643809";  // the emulator's own

QString Slot(int socket, int port = 0) {
  return QString::fromStdString(SocketSlot(socket, port));
}

// What is plugged into one socket: the adapter and a tracker on each of its lines.
struct Plug {
  MockAdapter adapter;
  std::vector<std::unique_ptr<MockTracker>> trackers;

  MockTracker& Tracker(std::size_t port = 0) { return *trackers.at(port); }
};

using TrackerSetUp = std::function<void(sim::TrackerDevice&)>;

// One station run against the mocked hub; whatever is still plugged at the end is pulled out.
class Scene {
 public:
  Scene()
      : station(QStringLiteral(CORVEL_PROVISION_PATH), QStringLiteral(CORVEL_EXAMPLE_PROFILE)) {}
  ~Scene() {
    station.Finish();
    for (Plug& plug : plugs) Unplug(plug);
  }

  WatchStation station;

  void Start(const QStringList& options = {},
             WatchStation::RunAs runAs = WatchStation::RunAs::Caller) {
    ASSERT_TRUE(station.Start(options, runAs)) << station.Err().toStdString();
  }

  Plug& PlugUsb(int socket, const TrackerSetUp& setUp = {}, int ports = 1) {
    return Serve(MockAdapters::Get().PlugUsb(socket, ports), setUp);
  }
  Plug& PlugBuiltIn() { return Serve(MockAdapters::Get().PlugBuiltIn(), {}); }

  void Unplug(Plug& plug) {
    for (auto& tracker : plug.trackers) tracker->Stop();
    if (!plug.adapter.lines.empty() && plug.adapter.lines.front().trackerFd >= 0) {
      MockAdapters::Get().Unplug(plug.adapter);
    }
  }

 private:
  Plug& Serve(MockAdapter adapter, const TrackerSetUp& setUp) {
    Plug& plug = plugs.emplace_back();
    plug.adapter = std::move(adapter);
    for (const MockLine& line : plug.adapter.lines) {
      plug.trackers.push_back(std::make_unique<MockTracker>(line));
      if (setUp) setUp(plug.trackers.back()->Device());
    }
    return plug;
  }

  std::list<Plug> plugs;  // stable addresses: a row keeps references to its plugs
};

TrackerSetUp Imei(const char* imei) {
  return [imei](sim::TrackerDevice& device) { device.SetImei(imei); };
}

// Read Info answered, then nothing: the session waits in its second step until pulled out.
void SilentAfterReadInfo(sim::TrackerDevice& device) {
  device.Faults().QueueNext(sim::Fault::None, 1);
  device.Faults().SetEvery(sim::Fault::Silence);
}

// A report line in a few words: "slot result [failed_step reason] [imei]"; "*" stands for any
// step, and an open's reason (the system's own words) is left out.
QString Outcome(const QJsonObject& line, bool anyStep) {
  QString text = line["slot"].toString() + u' ' + line["result"].toString();
  if (line["result"].toString() == QStringLiteral("failed")) {
    const QString step = line["failed_step"].toString();
    text += u' ' + (anyStep ? QStringLiteral("*") : step);
    if (step != QStringLiteral("open")) text += u' ' + line["reason"].toString();
  }
  if (line["imei"].isString()) text += u' ' + line["imei"].toString();
  return text;
}

struct UdevScenario {
  const char* name;
  std::function<void(Scene&)> act;        // starts the station, plugs, unplugs, waits for reports
  std::function<QStringList()> outcomes;  // every report line, in any order
  int exitCode;
};

void PrintTo(const UdevScenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

const UdevScenario SCENARIOS[] = {
    {"PluggedIsConfiguredInItsSocketsSlot",
     [](Scene& s) {
       s.Start();
       s.PlugUsb(3, Imei(IMEI_A));
       ASSERT_TRUE(s.station.WaitForReports(1));
     },
     [] { return QStringList{Slot(3) + " ok " + IMEI_A}; }, 0},
    {"ALabelledSocketIsNamedByItsLabel",
     [](Scene& s) {
       const QString sockets = s.station.WriteFile(
           QStringLiteral("sockets.ini"),
           ("# the grey hub\n[sockets]\nBench 3 = " + Slot(3) + "\n").toUtf8());
       s.Start({"--sockets", sockets});
       s.PlugUsb(3, Imei(IMEI_A));
       s.PlugUsb(4);
       ASSERT_TRUE(s.station.WaitForReports(2));
       EXPECT_TRUE(s.station.Err().contains(QStringLiteral("Bench 3: tracker plugged in")))
           << s.station.Err().toStdString();
     },
     [] { return QStringList{"Bench 3 ok " + QString(IMEI_A), Slot(4) + " ok " + IMEI_B}; }, 0},
    {"PresentAtStartIsLeftAlone",
     [](Scene& s) {
       Plug& early = s.PlugUsb(1);
       s.Start();
       s.PlugUsb(2);
       ASSERT_TRUE(s.station.WaitForReports(1));
       EXPECT_EQ(early.Tracker().BytesReceived(), 0u);
     },
     [] { return QStringList{Slot(2) + " ok " + IMEI_B}; }, 0},
    {"PresentAtStartWithIncludePresentIsConfigured",
     [](Scene& s) {
       s.PlugUsb(1, Imei(IMEI_A));
       s.Start({"--include-present"});
       ASSERT_TRUE(s.station.WaitForReports(1));
     },
     [] { return QStringList{Slot(1) + " ok " + IMEI_A}; }, 0},
    {"TheMachinesOwnPortsAreLeftAloneAndNeverWrittenTo",
     [](Scene& s) {
       // Present at the start with --include-present, and one appearing later: neither is a
       // tracker. The adapter plugged after both is served after both were passed over.
       Plug& present = s.PlugBuiltIn();
       s.Start({"--include-present"});
       Plug& appeared = s.PlugBuiltIn();
       s.PlugUsb(1);
       ASSERT_TRUE(s.station.WaitForReports(1));
       EXPECT_EQ(present.Tracker().BytesReceived(), 0u);
       EXPECT_EQ(appeared.Tracker().BytesReceived(), 0u);
     },
     [] { return QStringList{Slot(1) + " ok " + IMEI_B}; }, 0},
    {"PulledOutMidSessionEndsAtOnceAsLineLost",
     [](Scene& s) {
       s.Start();
       Plug& plug = s.PlugUsb(1, SilentAfterReadInfo);
       // Pulled out once the second step's frame has been sent again: the history has long
       // answered whether this tracker was done before (see the fault below).
       ASSERT_TRUE(WaitFor([&] { return plug.Tracker().CommandsReceived() >= 3; }));
       s.Unplug(plug);
       ASSERT_TRUE(s.station.WaitForReports(1));
       // Ended by the pull, not by the step's give-up: its retransmissions had not run out.
       // (How soon after the pull is the machine's business.)
       const QJsonObject line = s.station.Reports().front();
       int tries = 0;
       for (const auto& step : line["steps"].toArray()) {
         if (step.toObject()["step"] == line["failed_step"]) {
           tries = step.toObject()["tries"].toInt();
         }
       }
       EXPECT_GE(tries, 2) << "its frame was sent again before the pull";
       EXPECT_LT(tries, static_cast<int>(MAX_TRIES)) << "the step ran out of retransmissions";
     },
     // One line only: the hang-up and the "remove" both end the one session.
     [] { return QStringList{Slot(1) + " failed * line lost " + IMEI_B}; }, 1},
    {"PluggedAgainIntoTheSameSocketIsANewSession",
     [](Scene& s) {
       s.Start();
       Plug& first = s.PlugUsb(5, Imei(IMEI_A));
       ASSERT_TRUE(s.station.WaitForReports(1));
       s.Unplug(first);
       Plug& second = s.PlugUsb(5, Imei(IMEI_B));
       EXPECT_NE(second.adapter.lines.front().devNode, first.adapter.lines.front().devNode);
       ASSERT_TRUE(s.station.WaitForReports(2));
     },
     [] {
       return QStringList{Slot(5) + " ok " + IMEI_A, Slot(5) + " ok " + IMEI_B};
     },
     0},
    {"ATwoPortAdapterIsTwoSlots",
     [](Scene& s) {
       s.Start();
       Plug& plug = s.PlugUsb(4, {}, 2);
       plug.Tracker(1).Device().SetImei(IMEI_A);
       ASSERT_TRUE(s.station.WaitForReports(2));
     },
     [] {
       return QStringList{Slot(4, 0) + " ok " + IMEI_B, Slot(4, 1) + " ok " + IMEI_A};
     },
     0},
    {"SixteenPluggedAtOnceAreSixteenSessions",
     [](Scene& s) {
       s.Start({"--quiet"});
       for (int socket = 1; socket <= 16; ++socket) s.PlugUsb(socket);
       ASSERT_TRUE(s.station.WaitForReports(16));
     },
     [] {
       QStringList outcomes;
       for (int socket = 1; socket <= 16; ++socket) outcomes << Slot(socket) + " ok " + IMEI_B;
       return outcomes;
     },
     0},
    {"ARemoveForADeviceNeverAnnouncedIsIgnored",
     [](Scene& s) {
       s.Start();
       MockAdapters::Get().RemoveUnannounced(7);
       s.PlugUsb(1);
       ASSERT_TRUE(s.station.WaitForReports(1));
     },
     [] { return QStringList{Slot(1) + " ok " + IMEI_B}; }, 0},
    {"ANodeTheStationMayNotOpenFailsAtOpenWithTheSystemsReason",
     [](Scene& s) {
       // Root (as CI runs): the node is root:dialout 0660, as udev leaves it, and the station
       // runs as nobody. Otherwise the station runs as the caller and the node has no rights.
       const bool root = ::geteuid() == 0;
       if (root) MockAdapters::Get().OpenToEveryone();
       s.Start({}, root ? WatchStation::RunAs::Nobody : WatchStation::RunAs::Caller);
       Plug& plug = s.PlugUsb(1);
       if (!root) ::chmod(plug.adapter.lines.front().ptyPath.c_str(), 0);
       ASSERT_TRUE(s.station.WaitForReports(1));
       const QString reason = s.station.Reports().front()["reason"].toString();
       const QString node = QString::fromStdString(plug.adapter.lines.front().devNode);
       EXPECT_TRUE(reason.startsWith(QStringLiteral("No permission to open ") + node + u'.'))
           << reason.toStdString();
       if (root) {
         EXPECT_TRUE(reason.contains(QStringLiteral("The user nobody is not in the group dialout")))
             << reason.toStdString();
         EXPECT_TRUE(reason.contains(QStringLiteral("sudo usermod -aG dialout nobody")))
             << reason.toStdString();
       }
       // The progress line gives the operator the same words.
       EXPECT_TRUE(WaitFor([&] { return s.station.Err().contains(reason); }))
           << s.station.Err().toStdString();
       EXPECT_EQ(plug.Tracker().BytesReceived(), 0u);
     },
     [] { return QStringList{Slot(1) + " failed open"}; }, 1},
};

class StationOnUdev : public ::testing::TestWithParam<UdevScenario> {};

TEST_P(StationOnUdev, Scenario) {
  const UdevScenario& scenario = GetParam();
  int status = -1;
  std::vector<QJsonObject> reports;
  QString err;
  {
    Scene scene;
    scenario.act(scene);
    status = scene.station.Finish();
    reports = scene.station.Reports();
    err = scene.station.Err();
  }
  const QStringList expected = scenario.outcomes();
  const QRegularExpression utc(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
  QStringList got;
  for (const QJsonObject& line : reports) {
    got << Outcome(line, expected.contains(Outcome(line, true)));
    EXPECT_TRUE(utc.match(line["started"].toString()).hasMatch())
        << line["started"].toString().toStdString();
    EXPECT_TRUE(line["port"].toString().startsWith(QStringLiteral("/dev/ttyUSB")))
        << line["port"].toString().toStdString();
  }
  QStringList sortedExpected = expected;
  got.sort();
  sortedExpected.sort();
  EXPECT_EQ(got.join(u'\n').toStdString(), sortedExpected.join(u'\n').toStdString())
      << err.toStdString();
  EXPECT_EQ(status, scenario.exitCode) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Udev, StationOnUdev, ::testing::ValuesIn(SCENARIOS),
                         [](const auto& info) { return std::string(info.param.name); });

// A tracker pulled out right after Read Info, while the history is still being asked whether it
// was done before, is reported at once: the station once waited for the history's answer, and
// the report that followed the "remove" belonged to no session any more and was dropped. Which
// comes first, the history's answer or the "remove", is a race; a station's first question to
// its history is the slowest, so each pull is a new station's first tracker.
TEST(StationOnUdevFault, PulledOutWhileTheHistoryIsAskedIsReported) {
  for (int pull = 0; pull < 20; ++pull) {
    SCOPED_TRACE(pull);
    Scene s;
    s.Start();
    Plug& plug = s.PlugUsb(1, SilentAfterReadInfo);
    ASSERT_TRUE(WaitFor([&] { return plug.Tracker().CommandsReceived() >= 2; }));
    s.Unplug(plug);
    EXPECT_TRUE(s.station.WaitForReports(1));
    EXPECT_EQ(s.station.Finish(), 1) << s.station.Err().toStdString();
    EXPECT_EQ(s.station.Reports().size(), 1u);
  }
}

// corvel-provision --learn-sockets as an operator runs it at a hub: an adapter into each socket
// in turn, a label typed before one of them, Enter on an empty line. Nothing reaches a tracker.
TEST(SocketsOnUdev, LearnedByPluggingAnAdapterIntoEachSocket) {
  QTemporaryDir work;
  const QString file = work.filePath(QStringLiteral("sockets.ini"));
  {
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(("[sockets]\nA = " + Slot(9) + "\n").toUtf8());
  }
  QProcess learner;
  QString err;
  QObject::connect(&learner, &QProcess::readyReadStandardError,
                   [&] { err += QString::fromUtf8(learner.readAllStandardError()); });
  learner.start(QStringLiteral(CORVEL_PROVISION_PATH), {"--learn-sockets", file});
  const auto asked = [&](const char* label) {
    return WaitFor([&] {
      return err.endsWith(QStringLiteral("call \"%1\" (or type another label for it first; an "
                                         "empty line ends)\n")
                              .arg(QLatin1String(label)));
    });
  };
  std::list<Plug> plugs;
  const auto plug = [&](int socket) -> Plug& {
    Plug& added = plugs.emplace_back();
    added.adapter = MockAdapters::Get().PlugUsb(socket);
    added.trackers.push_back(std::make_unique<MockTracker>(added.adapter.lines.front()));
    return added;
  };
  ASSERT_TRUE(asked("1")) << err.toStdString();
  plug(2);
  ASSERT_TRUE(asked("2")) << err.toStdString();
  learner.write("Spare\n");
  ASSERT_TRUE(asked("Spare")) << err.toStdString();
  plug(5);
  ASSERT_TRUE(asked("2")) << err.toStdString();
  plug(9);  // named already, in the file read first
  ASSERT_TRUE(WaitFor([&] { return err.contains(QStringLiteral("not recorded again")); }));
  learner.write("\n");
  ASSERT_TRUE(WaitFor([&] { return learner.state() == QProcess::NotRunning; }));
  EXPECT_EQ(learner.exitCode(), 0) << err.toStdString();
  for (Plug& each : plugs) {
    EXPECT_EQ(each.trackers.front()->BytesReceived(), 0u);
    each.trackers.front()->Stop();
    MockAdapters::Get().Unplug(each.adapter);
  }
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(written.readAll()),
            "[sockets]\nA = " + Slot(9) + "\n1 = " + Slot(2) + "\nSpare = " + Slot(5) + "\n");
}

// The headless station's unit, its ExecStart= line run as systemd would run it, with the
// system's places swapped for this test's: the credential folder holding the profile, the
// sockets file, the report, the state folder as the history's home.
TEST(SocketsOnUdev, TheServiceUnitsCommandLineConfiguresTheHub) {
  QTemporaryDir work;
  const QString credentials = work.filePath(QStringLiteral("credentials"));
  ASSERT_TRUE(QDir().mkpath(credentials));
  ASSERT_TRUE(QFile::copy(QStringLiteral(CORVEL_EXAMPLE_PROFILE), credentials + "/profile"));
  QFile::setPermissions(credentials + "/profile", QFile::ReadOwner);
  const QString sockets = work.filePath(QStringLiteral("sockets.ini"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(CORVEL_SOCKETS_TEMPLATE), sockets));
  {
    QFile named(sockets);
    ASSERT_TRUE(named.open(QIODevice::Append));
    named.write(("1 = " + Slot(1) + "\n").toUtf8());
  }
  const QString report = work.filePath(QStringLiteral("report.jsonl"));
  const QString state = work.filePath(QStringLiteral("state"));

  QProcess unitLine;
  QProcessEnvironment swapped = QProcessEnvironment::systemEnvironment();
  swapped.insert(QStringLiteral("PROGRAM"), QStringLiteral(CORVEL_PROVISION_PATH));
  swapped.insert(QStringLiteral("CREDENTIALS_DIR"), credentials);
  swapped.insert(QStringLiteral("SOCKETS_FILE"), sockets);
  swapped.insert(QStringLiteral("REPORT_FILE"), report);
  swapped.insert(QStringLiteral("STATION_OPTIONS"),
                 QStringLiteral("--station bench-9 --same-device-id"));
  unitLine.setProcessEnvironment(swapped);
  unitLine.start(QStringLiteral("bash"),
                 {QStringLiteral(CORVEL_UNIT_EXEC_START), QStringLiteral(CORVEL_SERVICE_UNIT)});
  ASSERT_TRUE(unitLine.waitForFinished(10'000));
  ASSERT_EQ(unitLine.exitCode(), 0) << unitLine.readAllStandardError().toStdString();
  QStringList command = QString::fromUtf8(unitLine.readAllStandardOutput()).split(u'\n');
  command.removeAll(QString());
  ASSERT_GE(command.size(), 2);

  // The unit's Environment=: the history, its journal and key in the state folder.
  QProcessEnvironment unitEnvironment;
  unitEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), state);
  unitEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), state);
  WatchStation station{QString(), QString()};
  ASSERT_TRUE(station.StartCommand(command.takeFirst(), command, unitEnvironment))
      << station.Err().toStdString();
  Scene plugs;  // its own station is never started: it only serves the trackers
  plugs.PlugUsb(1, Imei(IMEI_A));
  plugs.PlugUsb(2);
  const auto lines = [&report] {
    QFile file(report);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
  };
  ASSERT_TRUE(WaitFor([&] { return lines() >= 2; })) << station.Err().toStdString();
  EXPECT_EQ(station.Finish(), 0) << station.Err().toStdString();

  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList got;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) got << Outcome(QJsonDocument::fromJson(line).object(), false);
  }
  got.sort();
  EXPECT_EQ(got, (QStringList{"1 ok " + QString(IMEI_A), Slot(2) + " ok " + IMEI_B}));
  EXPECT_TRUE(QFile::exists(state + "/corvel-config/history.sqlite"));
}

}  // namespace
}  // namespace corvel::testing
