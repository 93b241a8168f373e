/*
 * Drives PostgreSQL's own command-line tools as child processes to create, start, stop and fill a
 * cluster kept in one temporary folder. Start and StartWithTls both begin with Make, which sets
 * `made`; StartAgain does nothing before that, and is where `running` becomes true. With TLS, the
 * certificates and configuration are written between initdb and the first start, because the
 * server reads them as it comes up. `port` stays -1 without TCP, and both the server's options and
 * the clients' environment follow from it.
 */
#include "tests/history/postgres_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace corvel::testing {
namespace {

const QString BIN = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr int TOOL_TIMEOUT_MS = 60'000;

// True only if the tool ended by itself, in time and with exit code 0. A tool that cannot be
// started fails the wait as well, and one still running at the timeout is killed when `process` is
// destroyed. `output` is filled in either case, stderr included, so that callers can quote it.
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

// A port nobody listens on at this moment, as the system picks one.
int FreeTcpPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return -1;
  // Zeroed, so the port is 0 and bind picks a free one; getsockname then tells which. Closing the
  // socket gives the port up again, so the result is a suggestion and not a reservation.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  return port;
}

}  // namespace

PostgresServer::~PostgresServer() {
  // This runs before the members are destroyed, so the server is down before QTemporaryDir removes
  // the folder under it.
  if (running) Stop();
}

bool PostgresServer::RunAsServerUser(const QString& tool, const QStringList& arguments,
                                     std::string& output) {
  if (::geteuid() != 0) {
    return RunTool(BIN + tool, arguments, QProcessEnvironment::systemEnvironment(), output);
  }
  // The `--` ends runuser's own options; the tool's -D, -U and the like after it are left for the
  // tool.
  QStringList asNobody{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                       BIN + tool};
  asNobody += arguments;
  return RunTool(QStringLiteral("runuser"), asNobody, QProcessEnvironment::systemEnvironment(),
                 output);
}

bool PostgresServer::Make(std::string& error) {
  // The folder was made with the object, in QTemporaryDir's constructor, so this is the first
  // place that can report a failure.
  if (!dir.isValid()) {
    error = "no temporary folder";
    return false;
  }
  // A temporary folder is open to its owner only, so it must change hands before initdb, running
  // as nobody, can create `data` in it.
  if (::geteuid() == 0) {
    std::string output;
    if (!RunTool(QStringLiteral("chown"), {QStringLiteral("nobody"), dir.path()},
                 QProcessEnvironment::systemEnvironment(), output)) {
      error = "chown: " + output;
      return false;
    }
  }
  std::string output;
  // The superuser is named User(), the name clients get through PGUSER. Trust needs no password,
  // and -N skips flushing to disk, which a throw-away cluster can do without.
  if (!RunAsServerUser(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")),
                        QStringLiteral("-U"), User(), QStringLiteral("--auth=trust"),
                        QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("-N")},
                       output)) {
    error = "initdb: " + output;
    return false;
  }
  made = true;
  return true;
}

bool PostgresServer::Start(std::string& error) {
  if (!Make(error)) return false;
  if (!StartAgain()) {
    error = "pg_ctl start failed; see " + dir.filePath(QStringLiteral("log")).toStdString();
    return false;
  }
  // Called for its effect on this process: libpq used here finds the server through the variables
  // it sets.
  ClientEnvironment();
  return true;
}

bool PostgresServer::PrepareTls(std::string& error) {
  if (!MakeTestCertificates(dir.filePath(QStringLiteral("tls")), CertUser(), certificates, error)) {
    return false;
  }
  // The server refuses a key others may read, and reads it as its own user.
  if (::geteuid() == 0) {
    std::string output;
    if (!RunTool(QStringLiteral("chown"), {QStringLiteral("nobody"), certificates.serverKey},
                 QProcessEnvironment::systemEnvironment(), output)) {
      error = "chown: " + output;
      return false;
    }
  }
  // The certificate role's line comes first: the first line that matches decides.
  const QString hba = QStringLiteral(
                          "local all all trust\n"
                          "hostssl all %1 127.0.0.1/32 cert\n"
                          "hostssl all all 127.0.0.1/32 trust\n")
                          .arg(CertUser());
  const QString conf = QStringLiteral(
                           "ssl = on\n"
                           "ssl_cert_file = '%1'\n"
                           "ssl_key_file = '%2'\n"
                           "ssl_ca_file = '%3'\n")
                           .arg(certificates.serverCert, certificates.serverKey, certificates.ca);
  QFile hbaFile(dir.filePath(QStringLiteral("data/pg_hba.conf")));
  QFile confFile(dir.filePath(QStringLiteral("data/postgresql.conf")));
  if (!hbaFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      hbaFile.write(hba.toUtf8()) < 0 || !confFile.open(QIODevice::Append) ||
      confFile.write(conf.toUtf8()) < 0) {
    error = "cannot write the server's configuration in " + dir.path().toStdString();
    return false;
  }
  return true;
}

bool PostgresServer::StartWithTls(std::string& error) {
  // Make goes first: PrepareTls writes into the `data` folder that initdb creates.
  if (!Make(error) || !PrepareTls(error)) return false;
  // A port free a moment ago may be taken by the time the server binds it: another one then.
  constexpr int TRIES = 5;
  for (int attempt = 0; attempt < TRIES && !running; ++attempt) {
    port = FreeTcpPort();
    if (port > 0) StartAgain();
  }
  if (!running) {
    error =
        "pg_ctl start with TLS failed; see " + dir.filePath(QStringLiteral("log")).toStdString();
    return false;
  }
  std::string output;
  // This goes over the Unix socket, where the `local` rule trusts User(), so no certificate is
  // needed. ClientEnvironment must come after the loop, since PGPORT has to name the port that was
  // finally taken; it is part of the socket's name too.
  if (!RunTool(BIN + QStringLiteral("createuser"), {QStringLiteral("--superuser"), CertUser()},
               ClientEnvironment(), output)) {
    error = "createuser: " + output;
    return false;
  }
  return true;
}

bool PostgresServer::StartAgain() {
  std::string output;
  QString options = QStringLiteral("-k %1 -F").arg(dir.path());
  options += port > 0 ? QStringLiteral(" -c listen_addresses=127.0.0.1 -p %1").arg(port)
                      : QStringLiteral(" -c listen_addresses=");
  // Without a cluster `made` short-circuits and no tool runs. -w waits until the server accepts
  // connections, so a client may connect as soon as this returns true.
  running = made && RunAsServerUser(QStringLiteral("pg_ctl"),
                                    {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")),
                                     QStringLiteral("-l"), dir.filePath(QStringLiteral("log")),
                                     QStringLiteral("-w"), QStringLiteral("-o"), options,
                                     QStringLiteral("start")},
                                    output);
  return running;
}

// Fast mode cuts open sessions off instead of waiting for them to leave. After a failed stop
// `running` stays true, so the destructor tries once more.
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

// Const for the object, yet it changes the environment of the whole process. PGPORT is set only
// with TCP; otherwise a value already there is left alone.
QProcessEnvironment PostgresServer::ClientEnvironment() const {
  qputenv("PGHOST", QFile::encodeName(dir.path()));
  qputenv("PGUSER", User().toUtf8());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PGHOST"), dir.path());
  environment.insert(QStringLiteral("PGUSER"), User());
  if (port > 0) {
    qputenv("PGPORT", QByteArray::number(port));
    environment.insert(QStringLiteral("PGPORT"), QString::number(port));
  }
  return environment;
}

}  // namespace corvel::testing
