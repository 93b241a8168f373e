// A throw-away PostgreSQL server for the history's tests: a cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder. PostgreSQL will not run as
// root, so under root (CI) the server runs as the unprivileged user `nobody`, which then owns
// the folder. Clients reach it through PGHOST (the folder), PGPORT and PGUSER.
//
// Started with TLS, it listens on TCP 127.0.0.1 as well, on a free port, TLS only there (libpq
// ignores sslmode on a Unix socket), with certificates made in its folder: the CA's, localhost's,
// and a client certificate for CertUser(), a role that must present one.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <string>

#include "tests/history/test_certificates.h"

namespace corvel::testing {

class PostgresServer {
 public:
  PostgresServer() = default;
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // initdb and start; false with the tools' output in `error`.
  bool Start(std::string& error);
  bool StartWithTls(std::string& error);
  bool Stop();
  bool StartAgain();
  bool Running() const { return running; }

  // A new, empty database; its postgresql:// string (host and password left to PGHOST and trust).
  QString NewDatabase(const QString& name, std::string& error);

  QString SocketDir() const { return dir.path(); }
  // The TCP port with TLS, and of the socket too; -1: the default port, no TCP.
  int Port() const { return port; }
  const TestCertificates& Certificates() const { return certificates; }
  static QString User() { return QStringLiteral("postgres"); }
  // A superuser let in over TCP only with a client certificate by the CA.
  static QString CertUser() { return QStringLiteral("certuser"); }
  // Sets PGHOST and PGUSER for this process and returns the environment for child processes.
  QProcessEnvironment ClientEnvironment() const;

 private:
  bool RunAsServerUser(const QString& tool, const QStringList& arguments, std::string& output);
  bool Make(std::string& error);
  bool PrepareTls(std::string& error);

  QTemporaryDir dir;
  bool made = false;
  bool running = false;
  int port = -1;
  TestCertificates certificates;
};

}  // namespace corvel::testing
