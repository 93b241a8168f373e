#include "tests/udev/watch_station.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

namespace corvel::testing {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The tick wakes the loop to look again at what no event announces.
  QTimer tick;
  tick.start(10);
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

WatchStation::WatchStation(QString program, QString profile)
    : program(std::move(program)), profile(std::move(profile)) {
  QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { ReadReports(); });
  QObject::connect(&process, &QProcess::readyReadStandardError,
                   [this] { err += QString::fromUtf8(process.readAllStandardError()); });
}

WatchStation::~WatchStation() {
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
}

bool WatchStation::Start(const QStringList& options, RunAs runAs) {
  // Each run records into a history of its own, never the user's.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
  process.setProcessEnvironment(environment);
  QString runProgram = program;
  QString runProfile = profile;
  QStringList launcher;
  if (runAs == RunAs::Nobody) {
    // The build's folder may be out of that user's reach: the program needs only system
    // libraries, so a copy runs anywhere.
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    runProgram = work.filePath(QFileInfo(program).fileName());
    runProfile = work.filePath(QFileInfo(profile).fileName());
    if (!QFile::copy(program, runProgram) || !QFile::copy(profile, runProfile)) return false;
    // A profile holds passwords: nobody's own, as the operator's would be.
    if (const passwd* nobody = ::getpwnam("nobody"); nobody != nullptr) {
      [[maybe_unused]] const int owned =
          ::chown(QFile::encodeName(runProfile).constData(), nobody->pw_uid, nobody->pw_gid);
    }
    // The same for a preloaded library of the tests' own.
    QStringList preload = environment.value(QStringLiteral("LD_PRELOAD")).split(u':');
    for (QString& library : preload) {
      if (!library.startsWith(u'/')) continue;
      const QString copy = work.filePath(QFileInfo(library).fileName());
      if (!QFile::copy(library, copy)) return false;
      library = copy;
    }
    environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(u':'));
    process.setProcessEnvironment(environment);
    launcher = {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                QStringLiteral("--clear-groups"), runProgram};
  }
  // Every tracker plugged in is given the profile's device_id, as the tests check.
  const QStringList arguments =
      QStringList{QStringLiteral("--watch"), QStringLiteral("--same-device-id")} + options +
      QStringList{runProfile};
  if (launcher.isEmpty()) {
    process.start(runProgram, arguments);
  } else {
    process.start(QStringLiteral("setpriv"), launcher + arguments);
  }
  return WaitForReady();
}

bool WatchStation::StartCommand(const QString& command, const QStringList& arguments,
                                const QProcessEnvironment& extra) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(extra);
  process.setProcessEnvironment(environment);
  process.start(command, arguments);
  return WaitForReady();
}

bool WatchStation::WaitForReady() {
  // Adapters are plugged only once the station says it is ready.
  return WaitFor([this] {
           return err.contains(QStringLiteral("ready")) || process.state() == QProcess::NotRunning;
         }) &&
         err.contains(QStringLiteral("ready"));
}

QString WatchStation::WriteFile(const QString& name, const QByteArray& text) {
  QFile file(work.filePath(name));
  if (file.open(QIODevice::WriteOnly)) file.write(text);
  return file.fileName();
}

void WatchStation::ReadReports() {
  pendingOut += process.readAllStandardOutput();
  for (qsizetype end; (end = pendingOut.indexOf('\n')) >= 0;) {
    reports.push_back(QJsonDocument::fromJson(pendingOut.left(end)).object());
    pendingOut.remove(0, end + 1);
  }
}

bool WatchStation::WaitForReports(std::size_t count, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return reports.size() >= count || process.state() == QProcess::NotRunning; },
                 timeout) &&
         reports.size() >= count;
}

int WatchStation::Finish() {
  if (process.state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  }
  WaitFor([this] { return process.state() == QProcess::NotRunning; });
  ReadReports();
  err += QString::fromUtf8(process.readAllStandardError());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace corvel::testing
