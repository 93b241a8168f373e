// A CUPS server of the tests' own: cupsd in a temporary folder (its configuration, spool, cache,
// state and logs all there), listening only on a Unix socket in that folder, a child of the test
// program that dies with it. Clients find it through CUPS_SERVER: Start sets it for this process
// (libcups and the label maker read it), ClientEnvironment gives it to child processes (lpadmin,
// the programs under test).
//
// A queue made by AddQueue writes each job's document to a file of its own (a file: device; the
// queue's PPD hands a PDF to CUPS' gziptoany filter, which passes it through unchanged), where a
// JobOutput made before the job finds it.
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <string>

namespace corvel::testing {

class CupsServer {
 public:
  CupsServer() = default;
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Starts cupsd and waits until it takes connections; false with the reason.
  bool Start(std::string& error);
  QString Socket() const { return dir.filePath(QStringLiteral("cups.sock")); }
  QProcessEnvironment ClientEnvironment() const;

  // A queue `name`, enabled and accepting jobs, whose jobs' documents land in `output` (made
  // again if it exists: enabled and accepting once more).
  bool AddQueue(const QString& name, const QString& output, std::string& error);
  // lpadmin -d: the server's default queue.
  bool SetDefault(const QString& queue, std::string& error);
  // cupsdisable: the queue is stopped (it holds the jobs it takes).
  bool Stop(const QString& queue, std::string& error);
  // cupsreject: the queue refuses new jobs.
  bool Reject(const QString& queue, std::string& error);

 private:
  bool Run(const QString& tool, const QStringList& arguments, std::string& error) const;
  bool WriteConfiguration(std::string& error) const;

  QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/corvel-cups-XXXXXX")};
  QProcess cupsd;
};

// A job's output file, watched (inotify) from the moment this is made: Wait returns the file's
// bytes once the server has written and closed it, or nullopt after `limit`.
class JobOutput {
 public:
  explicit JobOutput(QString path);
  ~JobOutput();
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;

  std::optional<QByteArray> Wait(std::chrono::milliseconds limit);

 private:
  QString path;
  int watch = -1;
};

}  // namespace corvel::testing
