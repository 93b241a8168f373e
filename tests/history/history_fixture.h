// What the history's cases share: a fresh history on SQLite or on the tests' PostgreSQL server,
// the real programs run with their own XDG folders, and a plain SQL connection to look at or
// tamper with what the programs left.
#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "tests/history/postgres_server.h"

namespace corvel::testing {

enum class Backend { Sqlite, Postgres };

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// One PostgreSQL server for the whole test program, started on first use.
PostgresServer& SharedPostgres();

class HistoryFixture {
 public:
  explicit HistoryFixture(Backend backend);
  // PostgreSQL on a server of the test's own (one started with TLS).
  explicit HistoryFixture(PostgresServer& server);
  ~HistoryFixture();

  Backend Which() const { return backend; }
  // A history nobody has used yet: a path that does not exist, or an empty database.
  QString NewHistory();
  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Journal() const;
  QString KeyFile() const;

  Outcome Provision(const QStringList& arguments) const;
  Outcome ListHistory(const QStringList& arguments) const;
  // corvel-history --format jsonl on `db`; a failure when it does not list.
  std::vector<QJsonObject> Records(const QString& db) const;
  // A plain connection to `db`, for `use`, closed afterwards.
  void WithSql(const QString& db, const std::function<void(QSqlDatabase&)>& use) const;
  // The same, on PostgreSQL as the role `user`.
  void WithSqlAs(const QString& db, const QString& user,
                 const std::function<void(QSqlDatabase&)>& use) const;

  QProcessEnvironment Environment() const { return environment; }
  // The example profile with one text replaced, as a file of its own.
  QString ProfileWith(const QString& replaceFrom, const QString& replaceTo) const;

 private:
  Backend backend;
  PostgresServer* server;  // null for SQLite
  QTemporaryDir dir;
  QProcessEnvironment environment;
  int histories = 0;

  HistoryFixture(Backend backend, PostgresServer* server);
};

}  // namespace corvel::testing
