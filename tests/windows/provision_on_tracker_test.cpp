// corvel-provision.exe as a user runs it on Windows, under Wine: against the tracker-sim program on
// a pseudo-terminal that the Wine prefix maps to the COM port named by CORVEL_E2E_PORT
// (with_tracker.sh sets both up; each test is its own ctest case with its own emulator), and the
// command lines Windows refuses.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdlib>
#include <map>

namespace corvel::testing {
namespace {

const QString PROGRAM = QStringLiteral(CORVEL_PROVISION_PATH);
const QString HISTORY = QStringLiteral(CORVEL_HISTORY_PATH);
const QString STATION = QStringLiteral(CORVEL_STATION_PATH);
const QString PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
// No Wine prefix of the tests maps this one.
const QString MISSING_PORT = QStringLiteral("COM29");

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

Outcome RunProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The bound only stops a run that hangs: a silent tracker's real 20 s, and a program's start
  // under a Wine server busy with the whole tier, fit in it many times over.
  process.waitForFinished(180'000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

Outcome RunProvision(const QStringList& arguments) {
  return RunProgram(PROGRAM, arguments);
}

// The report's lines by port.
std::map<QString, QJsonObject> ReportByPort(const QString& out) {
  std::map<QString, QJsonObject> lines;
  for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject object = QJsonDocument::fromJson(line.trimmed().toUtf8()).object();
    lines[object[QStringLiteral("port")].toString()] = object;
  }
  return lines;
}

class ProvisionOnTracker : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("CORVEL_E2E_PORT");
    ASSERT_NE(name, nullptr) << "CORVEL_E2E_PORT names no port mapped to tracker-sim";
    port = QString::fromLatin1(name);
  }

  QString port;
};

TEST_F(ProvisionOnTracker, ConfiguresATrackerFully) {
  const Outcome run = RunProvision({"--no-history", PROFILE, port});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("1 tracker: 1 configured, 0 failed")))
      << run.err.toStdString();
  const auto report = ReportByPort(run.out);
  ASSERT_EQ(report.size(), 1u) << run.out.toStdString();
  const QJsonObject& tracker = report.at(port);
  EXPECT_EQ(tracker["result"].toString(), "ok");
  EXPECT_EQ(tracker["imei"].toString(), "490154203237518");
  const QJsonArray steps = tracker["steps"].toArray();
  ASSERT_EQ(steps.size(), 13);
  EXPECT_EQ(steps.first().toObject()["step"].toString(), "read_info");
  EXPECT_EQ(steps.last().toObject()["step"].toString(), "dns");
  for (const auto& step : steps) {
    EXPECT_EQ(step.toObject()["result"].toString(), "ok")
        << step.toObject()["step"].toString().toStdString();
  }
}

// Retransmitted every 600 ms, given up after 20 s: the real timers, as a user meets them (real
// time by its nature: the program's own clock is what is proved).
TEST_F(ProvisionOnTracker, ASilentTrackerFailsAfterTheTimeOut) {
  const Outcome run = RunProvision({"--no-history", PROFILE, port});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  const QJsonObject silent = ReportByPort(run.out)[port];
  EXPECT_EQ(silent["result"].toString(), "failed");
  EXPECT_EQ(silent["failed_step"].toString(), "read_info");
  EXPECT_EQ(silent["reason"].toString(), "no reply within 20 s");
  EXPECT_TRUE(silent["imei"].isNull());
  EXPECT_EQ(silent["steps"].toArray().at(0).toObject()["tries"].toInt(), 34);
  EXPECT_GE(silent["ms"].toInt(), 20'000);
}

// A name no device answers to fails at open with its reason, and a tracker whose line goes
// (tracker-sim hangs up after its third reply) fails at once as a lost line, not after the
// retransmissions have run out.
TEST_F(ProvisionOnTracker, AMissingPortAndALostLineEachFailAtOnce) {
  const Outcome run =
      RunProvision({"--no-history", "--same-device-id", PROFILE, MISSING_PORT, port});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("COM29: failed at open: No such port: COM29.")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("2 trackers: 0 configured, 2 failed")))
      << run.err.toStdString();
  auto report = ReportByPort(run.out);
  ASSERT_EQ(report.size(), 2u) << run.out.toStdString();
  const QJsonObject& missing = report[MISSING_PORT];
  EXPECT_EQ(missing["result"].toString(), "failed");
  EXPECT_EQ(missing["failed_step"].toString(), "open");
  EXPECT_EQ(missing["reason"].toString(), "No such port: COM29.");
  EXPECT_TRUE(missing["steps"].toArray().isEmpty());
  const QJsonObject& lost = report[port];
  EXPECT_EQ(lost["result"].toString(), "failed");
  EXPECT_EQ(lost["failed_step"].toString(), "data_interval");
  EXPECT_EQ(lost["reason"].toString(), "line lost");
  // Before the retransmissions ran out: the failed step short of the 34 tries of a give-up,
  // the tracker's whole run short of one step's 20 s. How much shorter is the machine's.
  const QJsonArray steps = lost["steps"].toArray();
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.last().toObject()["step"].toString(), "data_interval");
  EXPECT_LT(steps.last().toObject()["tries"].toInt(), 34);
  EXPECT_LT(lost["ms"].toInt(), 20'000);
}

// The station runs on Windows, but a watched folder needs inotify: --watch-dir is refused before
// anything is opened, with status 2 and one line, by both programs that take it.
TEST(ProvisionOnWindows, AWatchedFolderIsRefusedInOneLine) {
  const QString said = QStringLiteral(
      ": --watch-dir is not available in the Windows build: trackers are seen as their USB serial "
      "adapters appear\n");
  const struct {
    QString program;
    QStringList arguments;
  } cases[] = {
      {PROGRAM, {"--watch", "--watch-dir", "Z:\\tmp", PROFILE}},
      {PROGRAM, {"--watch-dir", "Z:\\tmp", "--include-present", PROFILE}},
      {STATION, {"--watch-dir", "Z:\\tmp", PROFILE}},
  };
  for (const auto& c : cases) {
    const Outcome run = RunProgram(c.program, c.arguments);
    const std::string given = c.arguments.join(u' ').toStdString();
    EXPECT_EQ(run.exitCode, 2) << given << ": " << run.err.toStdString();
    const QString name = QFileInfo(c.program).completeBaseName();
    EXPECT_EQ(QString(run.err).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), name + said)
        << given;
    EXPECT_TRUE(run.out.isEmpty()) << given;
  }
}

// A password in a postgresql:// history is refused by the command-line programs, as on Linux:
// status 2 and one line, before any port or server is reached, the password never shown.
TEST(ProvisionOnWindows, APasswordInAPostgresHistoryIsRefusedInOneLine) {
  const QString said = QStringLiteral(
      ": the history's DB string holds a password: it never goes on the command line. Give the "
      "PostgreSQL password the server's own ways: a line in "
      "%APPDATA%\\postgresql\\pgpass.conf (readable by the user alone), the PGPASSWORD "
      "environment variable, or a service file (PGSERVICEFILE)\n");
  const struct {
    QString program;
    QStringList arguments;
  } cases[] = {
      {PROGRAM, {"--history", "postgresql://ops:s3cret@db.example/corvel", PROFILE, MISSING_PORT}},
      {HISTORY, {"--history", "postgresql://db.example/corvel?password=s3cret"}},
      {HISTORY, {"--verify", "--history", "postgresql://ops:s3cret@db.example/corvel"}},
  };
  for (const auto& c : cases) {
    const Outcome run = RunProgram(c.program, c.arguments);
    const std::string given = c.arguments.join(u' ').toStdString();
    EXPECT_EQ(run.exitCode, 2) << given;
    const QString name = QFileInfo(c.program).completeBaseName();
    // The C run-time ends a line with CR LF on Windows.
    EXPECT_EQ(QString(run.err).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), name + said)
        << given;
    EXPECT_FALSE(run.err.contains(QStringLiteral("s3cret"))) << given;
    EXPECT_TRUE(run.out.isEmpty()) << given;
  }
}

}  // namespace
}  // namespace corvel::testing
