// corvel-provision --watch run as the operator runs it, as a child of the test (which has made
// the testbed, so the station inherits it): its report lines (standard output) and progress
// (standard error) gathered on this thread's event loop, which the trackers of the test's
// mocked adapters share.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <vector>

namespace corvel::testing {

constexpr std::chrono::milliseconds WAIT{30'000};

// Runs this thread's event loop until `done` holds or `timeout` has passed; whether it holds.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = WAIT);

class WatchStation {
 public:
  WatchStation(QString program, QString profile);
  ~WatchStation();

  enum class RunAs { Caller, Nobody };
  // `corvel-provision --watch --same-device-id OPTIONS... PROFILE`, as the user nobody when asked
  // (root only: the program and profile are copied where nobody can read them); waits for the ready
  // line.
  bool Start(const QStringList& options, RunAs runAs = RunAs::Caller);
  // A whole command line of the caller's own (a unit's ExecStart=, say), run as the caller with
  // the environment `extra` adds; waits for the ready line.
  bool StartCommand(const QString& command, const QStringList& arguments,
                    const QProcessEnvironment& extra = {});
  // Waits for the first `count` report lines (or the station's end).
  bool WaitForReports(std::size_t count, std::chrono::milliseconds timeout = WAIT);
  // Ctrl+C when still running; the exit status (-1 when it did not exit normally).
  int Finish();

  const std::vector<QJsonObject>& Reports() const { return reports; }
  const QString& Err() const { return err; }
  qint64 Pid() const { return process.processId(); }
  // A file of this run's own holding `text` (a file an option names); its path.
  QString WriteFile(const QString& name, const QByteArray& text);

 private:
  void ReadReports();
  bool WaitForReady();

  QTemporaryDir work;
  QString program;
  QString profile;
  QProcess process;
  QByteArray pendingOut;
  std::vector<QJsonObject> reports;
  QString err;
};

}  // namespace corvel::testing
