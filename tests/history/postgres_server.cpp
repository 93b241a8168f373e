#include "tests/history/postgres_server.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace corvel::testing {
namespace {

const QString BIN = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr int TOOL_TIMEOUT_MS = 60'000;

bool RunTool(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, std::string& output) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(TOOL_TIMEOUT_MS);
  output = process.readAll().toStdString();
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

PostgresServer::~PostgresServer() {
  if (running) Stop();
}

bool PostgresServer::RunAsServerUser(const QString& tool, const QStringList& arguments,
                                     std::string& output) {
  if (::geteuid() != 0) {
    return RunTool(BIN + tool, arguments, QProcessEnvironment::systemEnvironment(), output);
  }
  QStringList asNobody{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                       BIN + tool};
  asNobody += arguments;
  return RunTool(QStringLiteral("runuser"), asNobody, QProcessEnvironment::systemEnvironment(),
                 output);
}

bool PostgresServer::Start(std::string& error) {
  if (!dir.isValid()) {
    error = "no temporary folder";
    return false;
  }
  if (::geteuid() == 0) {
    std::string output;
    if (!RunTool(QStringLiteral("chown"), {QStringLiteral("nobody"), dir.path()},
                 QProcessEnvironment::systemEnvironment(), output)) {
      error = "chown: " + output;
      return false;
    }
  }
  std::string output;
  if (!RunAsServerUser(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")),
                        QStringLiteral("-U"), User(), QStringLiteral("--auth=trust"),
                        QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("-N")},
                       output)) {
    error = "initdb: " + output;
    return false;
  }
  made = true;
  if (!StartAgain()) {
    error = "pg_ctl start failed; see " + dir.filePath(QStringLiteral("log")).toStdString();
    return false;
  }
  ClientEnvironment();
  return true;
}

bool PostgresServer::StartAgain() {
  std::string output;
  running =
      made && RunAsServerUser(
                  QStringLiteral("pg_ctl"),
                  {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                   dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-o"),
                   QStringLiteral("-k %1 -c listen_addresses= -F").arg(dir.path()),
                   QStringLiteral("start")},
                  output);
  return running;
}

bool PostgresServer::Stop() {
  std::string output;
  const bool stopped = RunAsServerUser(
      QStringLiteral("pg_ctl"),
      {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
       QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
      output);
  if (stopped) running = false;
  return stopped;
}

QString PostgresServer::NewDatabase(const QString& name, std::string& error) {
  std::string output;
  QProcessEnvironment environment = ClientEnvironment();
  if (!RunTool(BIN + QStringLiteral("createdb"), {name}, environment, output)) {
    error = "createdb: " + output;
    return {};
  }
  return QStringLiteral("postgresql://%1@/%2").arg(User(), name);
}

QProcessEnvironment PostgresServer::ClientEnvironment() const {
  qputenv("PGHOST", QFile::encodeName(dir.path()));
  qputenv("PGUSER", User().toUtf8());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PGHOST"), dir.path());
  environment.insert(QStringLiteral("PGUSER"), User());
  return environment;
}

}  // namespace corvel::testing
