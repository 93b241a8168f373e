// A throw-away PostgreSQL server for the history's tests: a cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder. PostgreSQL will not run as
// root, so under root (CI) the server runs as the unprivileged user `nobody`, which then owns
// the folder. Clients reach it through PGHOST (the folder) and PGUSER.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace corvel::testing {

class PostgresServer {
 public:
  PostgresServer() = default;
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // initdb and start; false with the tools' output in `error`.
  bool Start(std::string& error);
  bool Stop();
  bool StartAgain();
  bool Running() const { return running; }

  // A new, empty database; its postgresql:// string (host and password left to PGHOST and trust).
  QString NewDatabase(const QString& name, std::string& error);

  QString SocketDir() const { return dir.path(); }
  static QString User() { return QStringLiteral("postgres"); }
  // Sets PGHOST and PGUSER for this process and returns the environment for child processes.
  QProcessEnvironment ClientEnvironment() const;

 private:
  bool RunAsServerUser(const QString& tool, const QStringList& arguments, std::string& output);

  QTemporaryDir dir;
  bool made = false;
  bool running = false;
};

}  // namespace corvel::testing
