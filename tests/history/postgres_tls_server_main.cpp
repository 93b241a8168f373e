// postgres_tls_server: the history tests' PostgreSQL server with TLS, for tests that are not this
// process (the Windows build's, under Wine). It starts the server, makes an empty database
// `corvel` and two login roles without rights, `bench_l` and `bench_w`, prints one NAME=VALUE line
// each (a shell reads them), and stops the server when its standard input closes, or when it is
// told to end (SIGTERM, SIGINT) or its parent ends (a test killed at its time-out).
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/history/postgres_server.h"

namespace {

constexpr int TOOL_TIMEOUT_MS = 60'000;

bool MakeRole(const QProcessEnvironment& environment, const QString& role, std::string& error) {
  QProcess createuser;
  createuser.setProcessEnvironment(environment);
  createuser.setProcessChannelMode(QProcess::MergedChannels);
  createuser.start(QStringLiteral("/usr/lib/postgresql/15/bin/createuser"), {role});
  const bool made = createuser.waitForFinished(TOOL_TIMEOUT_MS) &&
                    createuser.exitStatus() == QProcess::NormalExit && createuser.exitCode() == 0;
  if (!made) error = "createuser " + role.toStdString() + ": " + createuser.readAll().toStdString();
  return made;
}

// Interrupts the wait on standard input (no SA_RESTART), so that the server is stopped as on EOF.
void Interrupt(int) {}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  struct sigaction interrupt {};
  interrupt.sa_handler = Interrupt;
  sigaction(SIGTERM, &interrupt, nullptr);
  sigaction(SIGINT, &interrupt, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  corvel::testing::PostgresServer server;
  std::string error;
  if (!server.StartWithTls(error) ||
      server.NewDatabase(QStringLiteral("corvel"), error).isEmpty() ||
      !MakeRole(server.ClientEnvironment(), QStringLiteral("bench_l"), error) ||
      !MakeRole(server.ClientEnvironment(), QStringLiteral("bench_w"), error)) {
    std::fprintf(stderr, "postgres_tls_server: %s\n", error.c_str());
    return 1;
  }
  const corvel::testing::TestCertificates& made = server.Certificates();
  std::cout << "PG_PORT=" << server.Port() << '\n'
            << "PG_SOCKET=" << server.SocketDir().toStdString() << '\n'
            << "PG_OWNER=" << corvel::testing::PostgresServer::User().toStdString() << '\n'
            << "PG_DATABASE=corvel\n"
            << "PG_CA=" << made.ca.toStdString() << '\n'
            << "PG_WRONG_CA=" << made.wrongCa.toStdString() << '\n'
            << "PG_READY=1" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return server.Stop() ? 0 : 1;
}
