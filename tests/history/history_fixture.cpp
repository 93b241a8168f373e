/*
 * Gives history tests a private folder, a database on SQLite or PostgreSQL, and ways to run the
 * real programs against them. The constructor points the XDG folders into the temporary directory,
 * both for child processes and for this process, so journal and key paths agree between the two.
 * Tests then ask for a new history, pass its place to the programs, and read the result back as
 * JSON lines or through a direct SQL connection. PostgreSQL cases share one server unless a test
 * brings its own, and the destructor starts a stopped server again.
 */
#include "tests/history/history_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include "history/history_place.h"

namespace corvel::testing {
namespace {

constexpr int PROGRAM_TIMEOUT_MS = 90'000;

Outcome Run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(PROGRAM_TIMEOUT_MS);
  // An exit code means something only after a normal exit, so a crashed program is given -1 and
  // cannot pass for a success.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

PostgresServer& SharedPostgres() {
  static PostgresServer server;
  static bool tried = false;
  // A failed start is tried and reported once; later callers get the same server without another
  // attempt.
  if (!tried) {
    tried = true;
    std::string error;
    EXPECT_TRUE(server.Start(error)) << error;
  }
  return server;
}

HistoryFixture::HistoryFixture(Backend which)
    : HistoryFixture(which, which == Backend::Postgres ? &SharedPostgres() : nullptr) {}

// The fixture keeps a pointer to the server, so the caller's server must outlive it.
HistoryFixture::HistoryFixture(PostgresServer& own) : HistoryFixture(Backend::Postgres, &own) {}

HistoryFixture::HistoryFixture(Backend which, PostgresServer* own) : backend(which), server(own) {
  environment = server ? server->ClientEnvironment() : QProcessEnvironment::systemEnvironment();
  // Set after the base environment is copied, so these override whatever folders the user's
  // session has.
  environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  // In-process users of the history see the same folders as the programs.
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  // qputenv acts on the whole process, so the fixture built last decides the folders for
  // in-process code.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
}

HistoryFixture::~HistoryFixture() {
  // A case that stopped the server leaves it running for the next.
  if (server && !server->Running()) server->StartAgain();
}

QString HistoryFixture::NewHistory() {
  const QString name = QStringLiteral("history_%1").arg(++histories);
  // For SQLite this is just a path, and no file is made here. For PostgreSQL the database is
  // created, and the random eight digits keep names apart on a server that fixtures share.
  if (backend == Backend::Sqlite) return dir.filePath(name + QStringLiteral(".sqlite"));
  std::string error;
  const QString db =
      server->NewDatabase(name + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(8), error);
  EXPECT_FALSE(db.isEmpty()) << error;
  return db;
}

QString HistoryFixture::Journal() const {
  return dir.filePath(QStringLiteral("data/corvel-config/history.journal"));
}

QString HistoryFixture::KeyFile() const {
  return dir.filePath(QStringLiteral("config/corvel-config/history.key"));
}

Outcome HistoryFixture::Provision(const QStringList& arguments) const {
  return Run(QStringLiteral(CORVEL_PROVISION_PATH), arguments, environment);
}

Outcome HistoryFixture::ListHistory(const QStringList& arguments) const {
  return Run(QStringLiteral(CORVEL_HISTORY_PATH), arguments, environment);
}

std::vector<QJsonObject> HistoryFixture::Records(const QString& db) const {
  const Outcome listed = ListHistory(
      {QStringLiteral("--history"), db, QStringLiteral("--format"), QStringLiteral("jsonl")});
  EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  std::vector<QJsonObject> records;
  // Empty parts are skipped so that the newline after the last record does not add an empty one.
  for (const QString& line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
    records.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
  }
  return records;
}

void HistoryFixture::WithSql(const QString& db,
                             const std::function<void(QSqlDatabase&)>& use) const {
  WithSqlAs(db, PostgresServer::User(), use);
}

void HistoryFixture::WithSqlAs(const QString& db, const QString& user,
                               const std::function<void(QSqlDatabase&)>& use) const {
  std::string error;
  const auto place = ParseHistoryPlace(db, error);
  ASSERT_TRUE(place) << error;
  // Qt keeps connections by name in one registry, and a repeated name would replace a connection
  // still in use.
  const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
  {
    // The inner block destroys this handle before removeDatabase, which needs the connection to be
    // out of use. For the same reason `use` must not keep a copy of it or a query on it.
    QSqlDatabase sql = QSqlDatabase::addDatabase(place->kind == HistoryPlace::Kind::Sqlite
                                                     ? QStringLiteral("QSQLITE")
                                                     : QStringLiteral("QPSQL"),
                                                 name);
    if (place->kind == HistoryPlace::Kind::Sqlite) {
      sql.setDatabaseName(place->path);
    } else {
      // libpq takes a host name that starts with a slash as the directory of a Unix socket.
      sql.setHostName(server->SocketDir());
      sql.setPort(server->Port());
      sql.setUserName(user);
      sql.setDatabaseName(place->database);
    }
    ASSERT_TRUE(sql.open());
    use(sql);
    sql.close();
  }
  QSqlDatabase::removeDatabase(name);
}

QString HistoryFixture::ProfileWith(const QString& replaceFrom, const QString& replaceTo) const {
  QFile example(QStringLiteral(CORVEL_EXAMPLE_PROFILE));
  EXPECT_TRUE(example.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(example.readAll());
  text.replace(replaceFrom, replaceTo);
  // The name depends on replaceTo alone, so a second call with the same replacement overwrites the
  // first profile.
  const QString path = dir.filePath(QStringLiteral("profile-%1.ini").arg(qHash(replaceTo)));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The file is closed when the function returns, which flushes the text before the caller can
  // hand the path to a program.
  file.write(text.toUtf8());
  return path;
}

}  // namespace corvel::testing
