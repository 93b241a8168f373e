// corvel-provision as a user runs it: the real program against tracker-sim programs on
// pseudo-terminals, its report, progress, traces and exit status.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "tests/support/cups_server.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

const QString PROGRAM = QStringLiteral(CORVEL_PROVISION_PATH);
const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);

// What one run left behind. The -1 stands for a program that did not exit by itself; the tests
// expect 0, 1 or 2, so it matches none of them.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Starts the program without a shell, so each argument arrives exactly as listed, and blocks while
// it runs. Both streams are read after the end and kept apart, because the tests check that the
// report goes to one and the messages to the other.
Outcome RunProvision(const QStringList& arguments, int timeoutMs = 60'000) {
  // The history each run records goes to a folder of the tests', not the user's.
  static const QTemporaryDir home;
  // The rest of the environment is inherited; just these two folders are replaced. They are shared
  // by every run of this test process, so a test that depends on what the history holds names its
  // own with --history, or turns it off with --no-history.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(PROGRAM, arguments);
  process.waitForFinished(timeoutMs);
  // After a crash exitCode() has no meaning, so it is not passed on.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value: a failed open
// marks the test failed but lets it go on. The file is closed as the function returns, so the text
// is on disk before a program is given the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

// Reads one JSON object per line. A line that is not a JSON object becomes an empty one rather
// than being dropped, so it still counts in size() and then fails the checks on its fields. Empty
// text gives an empty vector.
std::vector<QJsonObject> JsonLines(const QString& text) {
  std::vector<QJsonObject> objects;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    objects.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
  }
  return objects;
}

// The name passed on the command line is also the value of "port" in the report, so this serves
// both as an argument and as the key for finding a tracker's line.
QString Port(const TrackerSimProcess& sim) {
  return QString::fromStdString(sim.PortPath());
}

// What the emulator printed besides its PORT line: the frames it received.
bool ReceivedAnything(const TrackerSimProcess& sim) {
  return sim.Lines().size() > 1;
}

// Three emulators, one of them silent, and a fourth whose line drops (an adapter pulled out).
TEST(Provision, ThreeTrackersOneSilentAndALostLine) {
  TrackerSimProcess first({"--imei", "490154203237518"});
  // This fault must cost the tracker nothing: it is held to the same result and the same 13 steps
  // as the first.
  TrackerSimProcess second({"--imei", "356938035643809", "--fault", "split"});
  TrackerSimProcess silent({"--fault", "silence"});
  TrackerSimProcess pulled({"--hangup-after", "3"});
  ASSERT_TRUE(first.Started() && second.Started() && silent.Started() && pulled.Started());
  QTemporaryDir dir;
  const QString report = dir.filePath(QStringLiteral("report.jsonl"));
  const QString traces = dir.filePath(QStringLiteral("traces"));

  // All four trackers would get the profile's one device ID, which is refused without
  // --same-device-id.
  const Outcome run =
      RunProvision({"--same-device-id", "--report", report, "--trace", traces, EXAMPLE_PROFILE,
                    Port(first), Port(second), Port(silent), Port(pulled)});
  // Status 1 means the run was carried out but a tracker failed. A command line refused before any
  // work gives 2.
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("4 trackers: 2 configured, 2 failed")))
      << run.err.toStdString();
  // With --report the lines go to the file; without it they come on standard output, where the
  // other tests read them.
  EXPECT_TRUE(run.out.isEmpty());

  QFile reportFile(report);
  ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
  const auto lines = JsonLines(QString::fromUtf8(reportFile.readAll()));
  ASSERT_EQ(lines.size(), 4u);
  // Keyed by port, so the order of the lines does not matter. The count of four is checked first;
  // a port reported twice would then leave another without a line, and that one's checks would
  // fail on an empty object.
  std::map<QString, QJsonObject> byPort;
  for (const auto& line : lines) byPort[line["port"].toString()] = line;

  for (const auto* sim : {&first, &second}) {
    const QJsonObject& tracker = byPort[Port(*sim)];
    EXPECT_EQ(tracker["result"].toString(), "ok");
    EXPECT_EQ(tracker["steps"].toArray().size(), 13);
    // On success the key is absent altogether, not null.
    EXPECT_FALSE(tracker.contains("failed_step"));
  }
  EXPECT_EQ(byPort[Port(first)]["imei"].toString(), "490154203237518");
  const QJsonObject& quiet = byPort[Port(silent)];
  EXPECT_EQ(quiet["result"].toString(), "failed");
  EXPECT_EQ(quiet["failed_step"].toString(), "read_info");
  EXPECT_EQ(quiet["reason"].toString(), "no reply within 20 s");
  // quiet is const, and a const lookup of a missing key gives Undefined, for which isNull() is
  // false. This therefore demands that the key is present and holds null.
  EXPECT_TRUE(quiet["imei"].isNull());
  // The count ties down the pace of sending as well as the limit: 34 tries in 20 s is about one
  // every 0.6 s.
  EXPECT_EQ(quiet["steps"].toArray().at(0).toObject()["tries"].toInt(), 34);
  // Only a lower bound: a busy machine may take longer, but giving up before 20 s would contradict
  // the reason given.
  EXPECT_GE(quiet["ms"].toInt(), 20'000);
  // The two that answered were done before the silent one gave up: the silent port held up no
  // other. (How long each took is the machine's business; that order is not.)
  for (const auto* sim : {&first, &second}) {
    EXPECT_LT(byPort[Port(*sim)]["ms"].toInt(), quiet["ms"].toInt());
  }
  // The pulled one ended when its line went, not when retransmissions ran out.
  const QJsonObject& lost = byPort[Port(pulled)];
  EXPECT_EQ(lost["reason"].toString(), "line lost");
  // The line goes after some steps have succeeded, so the failed step is a later one than the
  // silent tracker's read_info.
  EXPECT_EQ(lost["failed_step"].toString(), "data_interval");
  EXPECT_LT(lost["ms"].toInt(), quiet["ms"].toInt());

  // A trace per port, with every frame but no password: "example-only" and "246810" in hex.
  const QStringList traceFiles = QDir(traces).entryList(QDir::Files);
  // The silent and the pulled port have their traces too, though neither was configured.
  EXPECT_EQ(traceFiles.size(), 4);
  for (const QString& name : traceFiles) {
    QFile trace(QDir(traces).filePath(name));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(trace.readAll());
    // Expected in all four traces, including that of the silent tracker, which got no further than
    // read_info: so this frame is sent in that first step.
    EXPECT_TRUE(text.contains(QStringLiteral("-> AA 55 01 E0 E1"))) << name.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("65 78 61 6D 70 6C 65 2D 6F 6E 6C 79")))
        << name.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("32 34 36 38 31 30"))) << name.toStdString();
  }
  // Standard error is searched for the readable text, while the traces above are searched for the
  // bytes, as frames are written there in hex.
  EXPECT_FALSE(run.err.contains(QStringLiteral("example-only")));
}

// One emulator serves all nine cases. Eight of them name its port, so a program that opened the
// port before it had checked everything else would leave a trace in the emulator's output.
TEST(Provision, ARefusedCommandLineOpensNoPort) {
  TrackerSimProcess sim({});
  ASSERT_TRUE(sim.Started());
  QTemporaryDir dir;
  const QString badProfile =
      WriteFile(dir, "bad.ini", "[tracker]\ndata_interval = 3\nstart_time = 0\n");
  // The key is apn, as in the profiles further down. An unknown key has to stop the run, not be
  // passed over, or the tracker would be left without that setting unnoticed.
  const QString typo = WriteFile(dir, "typo.ini", "[tracker]\napn_name = internet\n");
  // This map is well formed, heading row included. It is refused for the company it keeps: the
  // example profile already has a device_id, so there would be two sources for one value.
  const QString ids = WriteFile(dir, "ids.csv", "imei,device_id\n356938035643809,80571924603\n");
  const QString badIds = WriteFile(dir, "bad.csv", "356938035643809,123\n");
  const QString port = Port(sim);
  const std::vector<std::pair<const char*, QStringList>> cases = {
      {"unknown option", {"--bogus", EXAMPLE_PROFILE, port}},
      {"no port", {EXAMPLE_PROFILE}},
      {"a profile that breaks a rule", {badProfile, port}},
      {"a misspelt key", {typo, port}},
      {"device_id beside --device-ids", {"--device-ids", ids, EXAMPLE_PROFILE, port}},
      {"a malformed device-ID file", {"--device-ids", badIds, typo, port}},
      {"a port given twice", {EXAMPLE_PROFILE, port, port}},
      {"a report that cannot be written",
       {"--report", dir.filePath("missing/report.jsonl"), EXAMPLE_PROFILE, port}},
      {"a missing profile", {dir.filePath("none.ini"), port}},
  };
  for (const auto& [name, arguments] : cases) {
    const Outcome run = RunProvision(arguments);
    EXPECT_EQ(run.exitCode, 2) << name << ": " << run.err.toStdString();
    EXPECT_FALSE(run.err.isEmpty()) << name;
    EXPECT_TRUE(run.out.isEmpty()) << name;
  }
  // Looked at once, after the last case, since the emulator's lines add up over all the runs.
  EXPECT_FALSE(ReceivedAnything(sim));
}

TEST(Provision, OneDeviceUnderTwoNamesIsRefusedAMissingNameFailsAlone) {
  TrackerSimProcess sim({});
  ASSERT_TRUE(sim.Started());
  QTemporaryDir dir;
  const QString link = dir.filePath(QStringLiteral("tracker-link"));
  // A symbolic link gives the same device a second path, so comparing the two names as text would
  // not reveal the duplicate.
  ASSERT_TRUE(QFile::link(Port(sim), link));

  const Outcome twice = RunProvision({EXAMPLE_PROFILE, Port(sim), link});
  EXPECT_EQ(twice.exitCode, 2);
  // Both names must appear, so that the operator can see which two arguments collide.
  EXPECT_TRUE(twice.err.contains(Port(sim))) << twice.err.toStdString();
  EXPECT_TRUE(twice.err.contains(link)) << twice.err.toStdString();
  EXPECT_FALSE(ReceivedAnything(sim));

  const QString missing = dir.filePath(QStringLiteral("no-such-port"));
  // Two ports need --same-device-id here, or the run would be refused with 2 before the missing
  // one was tried. The link is fine once it is the only name for its device.
  const Outcome oneMissing = RunProvision({"--same-device-id", EXAMPLE_PROFILE, missing, link});
  EXPECT_EQ(oneMissing.exitCode, 1) << oneMissing.err.toStdString();
  std::map<QString, QString> results;
  for (const QJsonObject& line : JsonLines(oneMissing.out)) {
    results[line["port"].toString()] = line["result"].toString();
  }
  EXPECT_EQ(results[missing], QStringLiteral("failed"));
  // The report uses the name as it was given, the link, and not the path it leads to.
  EXPECT_EQ(results[link], QStringLiteral("ok"));
}

// Trackers sharing a device ID are one device to the server: a profile's device_id reaches more
// than one only when the operator says so, and a refusal touches no tracker and no history.
TEST(Provision, AProfilesDeviceIdGoesToSeveralTrackersOnlyWhenMeant) {
  TrackerSimProcess first({"--imei", "490154203237518"});
  TrackerSimProcess second({"--imei", "356938035643809"});
  ASSERT_TRUE(first.Started() && second.Started());
  QTemporaryDir dir;
  // The folder exists but is empty, so the station's refusal cannot come from a missing folder or
  // from ports found in it: --watch together with a device_id is enough.
  const QString watched = dir.filePath(QStringLiteral("slots"));
  ASSERT_TRUE(QDir().mkpath(watched));
  const QString history = dir.filePath(QStringLiteral("history.sqlite"));
  // Beside the warning that the example's passwords are open to others, if they are.
  const QString refusal =
      EXAMPLE_PROFILE +
      QStringLiteral(
          ": the profile's device_id would go to every tracker: use --device-ids FILE, "
          "or --same-device-id if every tracker must have it");
  const std::vector<std::pair<const char*, QStringList>> refused = {
      {"two ports", {"--history", history, EXAMPLE_PROFILE, Port(first), Port(second)}},
      {"a station",
       {"--watch", "--watch-dir", watched, "--history", history, "--include-present",
        EXAMPLE_PROFILE}},
  };
  for (const auto& [name, arguments] : refused) {
    // A station that was not refused would go on watching instead of ending, so the wait is
    // shorter than the usual 60 s.
    const Outcome run = RunProvision(arguments, 10'000);
    EXPECT_EQ(run.exitCode, 2) << name << ": " << run.err.toStdString();
    // Compares whole lines: the refusal must stand as a line of its own, word for word, while
    // other lines may stand beside it.
    EXPECT_TRUE(run.err.split(u'\n').contains(refusal)) << name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << name;
  }
  // The refusal has to come before the history is opened, since opening it could already create
  // the file.
  EXPECT_FALSE(QFile::exists(history));
  EXPECT_FALSE(ReceivedAnything(first));
  EXPECT_FALSE(ReceivedAnything(second));

  // With a single port the profile's device_id can reach only one tracker, so no extra option is
  // needed.
  const Outcome one = RunProvision({"--no-history", EXAMPLE_PROFILE, Port(first)});
  EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
  // The first tracker is configured a second time: without --skip-done an earlier success does not
  // hold it back.
  const Outcome meant = RunProvision(
      {"--same-device-id", "--history", history, EXAMPLE_PROFILE, Port(first), Port(second)});
  EXPECT_EQ(meant.exitCode, 0) << meant.err.toStdString();
  const auto lines = JsonLines(meant.out);
  ASSERT_EQ(lines.size(), 2u);
  for (const QJsonObject& line : lines) {
    EXPECT_EQ(line["result"].toString(), "ok");
    // Step 0 is read_info, the step at which a silent tracker fails, and device_id comes next. The
    // name is checked too, so a change in the order shows up here instead of another step's result
    // being taken for this one.
    const QJsonObject deviceIdStep = line["steps"].toArray().at(1).toObject();
    EXPECT_EQ(deviceIdStep["step"].toString(), "device_id");
    EXPECT_EQ(deviceIdStep["result"].toString(), "ok");
  }
}

TEST(Provision, CheckSaysWhetherAProfileWouldGo) {
  QTemporaryDir dir;
  // A user without a password is half a setting; the message must name the key that is missing,
  // gprs_password, not the one that is there.
  const QString badProfile = WriteFile(dir, "bad.ini", "[tracker]\ngprs_user = fleet\n");
  // No port is given: --check looks at the profile alone. Its findings go to standard output when
  // the profile is good, and the reason goes to standard error when it is not.
  const Outcome good = RunProvision({"--check", EXAMPLE_PROFILE});
  EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
  EXPECT_TRUE(good.out.contains(QStringLiteral("dns"))) << good.out.toStdString();
  const Outcome bad = RunProvision({"--check", badProfile});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("gprs_password"))) << bad.err.toStdString();
}

// A profile with a password that others may read or write is warned about in one line, in
// every mode, and the exit status is what it would have been; a device-ID map holds no secret.
TEST(Provision, AProfileOpenToOthersIsWarnedAboutOnceWhateverTheMode) {
  QTemporaryDir dir;
  // Sets the mode after writing, so the outcome does not depend on the umask under which the file
  // was created.
  const auto file = [&dir](const char* name, const QByteArray& text, QFile::Permissions mode) {
    const QString path = WriteFile(dir, name, text);
    EXPECT_TRUE(QFile::setPermissions(path, mode));
    return path;
  };
  // In octal, PRIVATE is 600 and OPEN is 644. The group.ini below gets 620: its group may write
  // but not read it, and that alone must bring the warning.
  const QFile::Permissions PRIVATE = QFile::ReadOwner | QFile::WriteOwner;
  const QFile::Permissions OPEN = PRIVATE | QFile::ReadGroup | QFile::ReadOther;
  const QByteArray secret = "[tracker]\napn = internet\ndevice_password = 654321\n";
  const QString open = file("open.ini", secret, OPEN);
  const QString groupWrites = file("group.ini", secret, PRIVATE | QFile::WriteGroup);
  const QString closed = file("closed.ini", secret, PRIVATE);
  const QString noSecret = file("plain.ini", "[tracker]\napn = internet\n", OPEN);
  const QString ids = file("ids.csv", "356938035643809,80571924603\n", OPEN);
  // A port that does not exist takes a real run past the profile without an emulator. That tracker
  // fails, hence the status 1 in the two run cases, with or without a warning.
  const QString missingPort = dir.filePath("no-such-port");
  struct Case {
    const char* name;
    QStringList arguments;
    int status;
    QString warnedFile;  // empty: no warning
  };
  // Each warned case pairs a password with a mode open to others; the last three lack one of the
  // two. The device-ID map is readable by all, but the profile used with it is private, so a
  // warning there could only be about the map.
  const Case cases[] = {
      {"check", {"--check", open}, 0, open},
      {"check, quiet", {"--quiet", "--check", open}, 0, open},
      {"run", {open, missingPort}, 1, open},
      {"run, quiet", {"--quiet", open, missingPort}, 1, open},
      {"written by the group", {"--check", groupWrites}, 0, groupWrites},
      {"private", {"--check", closed}, 0, {}},
      {"no password", {"--check", noSecret}, 0, {}},
      {"an open device-ID map", {"--device-ids", ids, "--check", closed}, 0, {}},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProvision(c.arguments);
    EXPECT_EQ(run.exitCode, c.status) << c.name << ": " << run.err.toStdString();
    // Only lines with the word "warning" are counted, as a run also reports the failure of its
    // missing port on the same stream.
    const QStringList warnings =
        run.err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("warning"));
    if (c.warnedFile.isEmpty()) {
      EXPECT_TRUE(warnings.isEmpty()) << c.name << ": " << run.err.toStdString();
      continue;
    }
    ASSERT_EQ(warnings.size(), 1) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(
        warnings[0].startsWith(QStringLiteral("corvel-provision: warning: ") + c.warnedFile))
        << c.name << ": " << warnings[0].toStdString();
    // The line opens with the file and closes with the command that mends it, so the path appears
    // twice: for open.ini it ends in "chmod 600 " and that file's full path.
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral("chmod 600 ") + c.warnedFile))
        << c.name << ": " << warnings[0].toStdString();
  }
}

// Labels: each tracker configured has its label, as DIR/<imei>.pdf, and its report line says so;
// one that failed or was skipped has none and its line says null. The same trackers again with
// --skip-done get none.
TEST(ProvisionLabels, EachTrackerConfiguredHasItsLabelInTheFolder) {
  TrackerSimProcess first({"--imei", "490154203237518"});
  TrackerSimProcess second({"--imei", "356938035643809"});
  ASSERT_TRUE(first.Started() && second.Started());
  QTemporaryDir dir;
  const QString labels = dir.filePath(QStringLiteral("labels"));
  ASSERT_TRUE(QDir().mkpath(labels));
  const QString missing = dir.filePath(QStringLiteral("no-such-port"));
  // Both runs use the same history and key. The second finds the first tracker already done there;
  // with a history of its own it would have nothing to skip.
  const QStringList history = {"--history", dir.filePath("history.sqlite"), "--history-key",
                               dir.filePath("history.key")};

  const Outcome run =
      RunProvision(history + QStringList{"--same-device-id", "--label-dir", labels, EXAMPLE_PROFILE,
                                         Port(first), Port(second), missing});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  std::map<QString, QJsonObject> byPort;
  for (const QJsonObject& line : JsonLines(run.out)) byPort[line["port"].toString()] = line;
  ASSERT_EQ(byPort.size(), 3u) << run.out.toStdString();
  for (const TrackerSimProcess* sim : {&first, &second}) {
    EXPECT_EQ(byPort[Port(*sim)]["result"], "ok");
    EXPECT_EQ(byPort[Port(*sim)]["label"], "written");
    EXPECT_TRUE(run.err.contains(Port(*sim) + QStringLiteral(": label written\n")))
        << run.err.toStdString();
  }
  EXPECT_EQ(byPort[missing]["result"], "failed");
  // contains() has to come first: on an object that is not const, [] inserts a missing key as
  // null, and isNull() alone would then pass for a line with no label at all.
  EXPECT_TRUE(byPort[missing].contains("label") && byPort[missing]["label"].isNull());
  // entryList() sorts by name, so 356... comes before 490... whichever tracker ended first.
  // Comparing the whole list also shows that the failed port left no file.
  EXPECT_EQ(QDir(labels).entryList(QDir::Files),
            (QStringList{"356938035643809.pdf", "490154203237518.pdf"}));
  QFile pdf(QDir(labels).filePath(QStringLiteral("490154203237518.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");

  // The label of the first run is taken away, so that the folder does not hold it when the second
  // run starts.
  ASSERT_TRUE(QFile::remove(pdf.fileName()));
  const Outcome again =
      RunProvision(history + QStringList{"--skip-done", "--same-device-id", "--label-dir", labels,
                                         EXAMPLE_PROFILE, Port(first)});
  // A skipped tracker is not a failure, so the status is 0, unlike in the first run, where a port
  // was missing.
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  const auto lines = JsonLines(again.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["result"], "skipped");
  // lines is const here, so a missing key would give Undefined and fail: a skipped tracker's line
  // must carry label as null.
  EXPECT_TRUE(lines[0]["label"].isNull());
  EXPECT_FALSE(pdf.exists());
  EXPECT_FALSE(again.err.contains(QStringLiteral(": label "))) << again.err.toStdString();
}

// A label that cannot be made is a failed label: said even with --quiet, as other failures are,
// and the tracker is configured all the same, the exit status 0.
TEST(ProvisionLabels, AFailedLabelIsSaidEvenQuietAndLeavesTheTrackerConfigured) {
  TrackerSimProcess sim({});
  ASSERT_TRUE(sim.Started());
  QTemporaryDir dir;
  // Never created, so the PDF has nowhere to go. The missing folder is not a reason to refuse the
  // command line: the tracker is still configured.
  const QString gone = dir.filePath(QStringLiteral("gone"));
  const Outcome run =
      RunProvision({"--no-history", "--quiet", "--label-dir", gone, EXAMPLE_PROFILE, Port(sim)});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["result"], "ok");
  // A null label turns into an empty string here and fails the next check. The same text is then
  // looked for in the message, so the report and standard error must give one reason in the same
  // words.
  const QString label = lines[0]["label"].toString();
  EXPECT_TRUE(label.startsWith(QStringLiteral("failed: "))) << label.toStdString();
  EXPECT_TRUE(run.err.contains(Port(sim) + QStringLiteral(": label ") + label + u'\n'))
      << run.err.toStdString();
  // "configured" is a word of the closing summary, as in "2 configured, 2 failed", which --quiet
  // leaves out.
  EXPECT_FALSE(run.err.contains(QStringLiteral("configured"))) << "--quiet said more";
}

// A label printed through a CUPS server of the test's own: the queue takes the job and the
// report says printed; a queue that cannot take it fails the label alone, with its reason, and
// the tracker is configured all the same.
TEST(ProvisionLabels, PrintedOnTheQueueAndAQueueThatCannotTakeItFailsTheLabelAlone) {
  CupsServer cups;
  std::string error;
  ASSERT_TRUE(cups.Start(error)) << error;
  QTemporaryDir dir;
  const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
  ASSERT_TRUE(cups.AddQueue(QStringLiteral("labels"), printed, error)) << error;
  TrackerSimProcess sim({"--imei", "490154203237518"});
  ASSERT_TRUE(sim.Started());
  const QStringList arguments = {"--no-history", "--label-printer", "labels", EXAMPLE_PROFILE,
                                 Port(sim)};
  {
    // Set up before the run that prints, and ended with this block, before the cases below use the
    // same queue and output file again.
    JobOutput job(printed);
    const Outcome run = RunProvision(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["label"], "printed");
    EXPECT_TRUE(run.err.contains(Port(sim) + QStringLiteral(": label printed\n")));
    // The program may have ended before the document arrives: "printed" says that the queue took
    // the job, not that it has come out. Hence a wait of its own.
    const auto document = job.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(document) << "the job never reached the queue's output";
    EXPECT_TRUE(document->startsWith("%PDF-"));
  }

  // Each case puts the queue into a state through make and gives the label expected in the report.
  // The unknown queue needs no preparation, only another name on the command line, so its make
  // just returns true.
  const struct {
    const char* name;
    std::function<bool(std::string&)> make;
    QStringList arguments;
    QString label;
  } cases[] = {
      {"stopped", [&](std::string& e) { return cups.Stop(QStringLiteral("labels"), e); }, arguments,
       "failed: the queue labels is stopped"},
      {"rejecting", [&](std::string& e) { return cups.Reject(QStringLiteral("labels"), e); },
       arguments, "failed: the queue labels is rejecting jobs"},
      {"unknown",
       [](std::string&) { return true; },
       {"--no-history", "--label-printer", "elsewhere", EXAMPLE_PROFILE, Port(sim)},
       "failed: no queue elsewhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Added again for each case, so that none starts from what the one before left behind: a queue
    // still stopped could hide that it is also rejecting jobs.
    ASSERT_TRUE(cups.AddQueue(QStringLiteral("labels"), printed, error)) << error;
    ASSERT_TRUE(c.make(error)) << error;
    const Outcome run = RunProvision(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["result"], "ok");
    // The whole reason is compared, queue name included, so one kind of failure cannot pass for
    // another.
    EXPECT_EQ(lines[0]["label"], c.label);
    EXPECT_TRUE(run.err.contains(Port(sim) + QStringLiteral(": label ") + c.label + u'\n'))
        << run.err.toStdString();
  }
}

}  // namespace
}  // namespace corvel::testing
