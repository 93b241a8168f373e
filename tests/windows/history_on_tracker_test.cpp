// The provisioning history on Windows, under Wine: corvel-provision.exe against tracker-sim on the
// COM port CORVEL_E2E_PORT names (with_tracker.sh), recording into an SQLite file and into the
// default places under %LOCALAPPDATA%, and corvel-history.exe listing what it recorded. With
// CORVEL_E2E_OUT set (read_back_with_sqlite3.sh), the history given by --history is left there for
// Linux's own sqlite3 to read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdlib>

namespace corvel::testing {
namespace {

const QString PROVISION = QStringLiteral(CORVEL_PROVISION_PATH);
const QString HISTORY = QStringLiteral(CORVEL_HISTORY_PATH);
const QString PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
const QString IMEI = QStringLiteral("490154203237518");

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

std::vector<QJsonObject> JsonLines(const QString& text) {
  std::vector<QJsonObject> objects;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    objects.push_back(QJsonDocument::fromJson(line.trimmed().toUtf8()).object());
  }
  return objects;
}

// A user whose %LOCALAPPDATA% is a folder of the test's own, and the port tracker-sim answers on.
class HistoryOnTracker : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("CORVEL_E2E_PORT");
    ASSERT_NE(name, nullptr) << "CORVEL_E2E_PORT names no port mapped to tracker-sim";
    port = QString::fromLatin1(name);
    ASSERT_TRUE(home.isValid());
    environment.insert(QStringLiteral("LOCALAPPDATA"), QDir::toNativeSeparators(home.path()));
  }

  Outcome Run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(60'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  std::vector<QJsonObject> Records(const QStringList& where) const {
    const Outcome listed = Run(HISTORY, where + QStringList{"--format", "jsonl"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    return JsonLines(listed.out);
  }

  QString Default(const char* name) const {
    return home.filePath(QStringLiteral("corvel-config/") + QString::fromLatin1(name));
  }

  QString port;
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(HistoryOnTracker, RecordsIntoAFileAndIntoTheDefaultPlaces) {
  // Where read_back_with_sqlite3.sh looks, when it runs this test.
  const char* out = std::getenv("CORVEL_E2E_OUT");
  const QString db =
      out ? QStringLiteral("Z:") + QString::fromLocal8Bit(out) + QStringLiteral("/history.sqlite")
          : home.filePath(QStringLiteral("given/history.sqlite"));
  const Outcome run = Run(PROVISION, {"--history", db, "--station", "bench-w", PROFILE, port});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral(": every record written"))) << run.err.toStdString();
  const auto records = Records({"--history", db});
  ASSERT_EQ(records.size(), 1u);
  const QJsonObject& record = records[0];
  EXPECT_EQ(record["imei"].toString(), IMEI);
  EXPECT_EQ(record["result"].toString(), "ok");
  EXPECT_EQ(record["station"].toString(), "bench-w");
  EXPECT_EQ(record["port"].toString(), port);
  EXPECT_EQ(record["steps"].toArray().size(), 13);
  EXPECT_EQ(record["fingerprint"].toString().size(), 64);
  // The journal and the key are in their default places whatever the history's.
  EXPECT_EQ(QFileInfo(Default("history.key")).size(), 32);
  EXPECT_TRUE(QFileInfo::exists(Default("history.journal")));
  EXPECT_FALSE(QFileInfo::exists(Default("history.sqlite")));

  // No --history: the default file, beside the other two.
  const Outcome byDefault = Run(PROVISION, {PROFILE, port});
  ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Default("history.sqlite")));
  const auto listed = Records({});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["fingerprint"], record["fingerprint"]) << "one key for both histories";
  EXPECT_EQ(Records({"--history", db}).size(), 1u);
}

// The database holds every write back (an exclusive transaction of the test's); the process is
// killed once its report line is out: the record was in the journal before that line, and the next
// corvel-history.exe writes it, once.
TEST_F(HistoryOnTracker, KilledAfterItsReportLineTheRecordIsListedOnce) {
  const QString db = home.filePath(QStringLiteral("history.sqlite"));
  ASSERT_EQ(Run(PROVISION, {"--history", db, PROFILE, port}).exitCode, 0);
  {
    QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
    sql.setDatabaseName(db);
    ASSERT_TRUE(sql.open());
    QSqlQuery lock(sql);
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QProcess provision;
    provision.setProcessEnvironment(environment);
    provision.start(PROVISION, {"--history", db, "--station", "killed", PROFILE, port});
    QByteArray reported;
    while (!reported.contains('\n') && provision.waitForReadyRead(30'000)) {
      reported += provision.readAllStandardOutput();
    }
    EXPECT_TRUE(reported.contains("\"result\":\"ok\"")) << reported.toStdString();
    provision.kill();
    provision.waitForFinished();
    lock.exec(QStringLiteral("ROLLBACK"));
    lock.finish();
    sql.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("lock"));
  for (int listing = 0; listing < 2; ++listing) {
    int killed = 0;
    for (const QJsonObject& record : Records({"--history", db})) {
      killed += record["station"].toString() == QLatin1String("killed");
    }
    EXPECT_EQ(killed, 1);
  }
}

}  // namespace
}  // namespace corvel::testing
