/*
 * Runs a private print server for the tests and hands back what its queues print. Start writes the
 * configuration, launches cupsd and tries its socket until a connection succeeds; the queue calls
 * then run the CUPS command line tools through Run, so they need a started server. JobOutput has
 * only the output file's path in common with the server: it watches that file's folder and has to
 * be made before the job is sent. Failures come back as false with a message in `error`, or as
 * nullopt from Wait.
 */
#include "tests/support/cups_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstring>

namespace corvel::testing {
namespace {

constexpr int TOOL_TIMEOUT_MS = 30'000;
constexpr int START_TIMEOUT_MS = 20'000;
constexpr int START_RETRY_MS = 10;

// The queues' driver: PDF in, the same PDF out, so a job's output file is the label as sent.
constexpr char PASS_THROUGH_PPD[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"LABELS.PPD\"\n"
    "*Manufacturer: \"Corvel\"\n"
    "*Product: \"(Label file)\"\n"
    "*ModelName: \"Label file\"\n"
    "*ShortNickName: \"Label file\"\n"
    "*NickName: \"Label file\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*TTRasterizer: Type42\n"
    "*cupsVersion: 2.4\n"
    "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
    "*OpenUI *PageSize: PickOne\n"
    "*DefaultPageSize: Label\n"
    "*PageSize Label: \"<</PageSize[176 82]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*DefaultImageableArea: Label\n"
    "*ImageableArea Label: \"0 0 176 82\"\n"
    "*DefaultPaperDimension: Label\n"
    "*PaperDimension Label: \"176 82\"\n";

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Tests for a listening server by connecting and closing again at once; nothing is sent. A missing
// socket file and a refused connection both give false, so the caller can simply try again.
bool Accepts(const QString& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socketPath);
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

// The server has to be gone before the folder it writes in: `dir` is declared before `cupsd`, so
// it is destroyed after it. SIGTERM lets cupsd shut down by itself; SIGKILL follows only when it
// outlasts the timeout, and the last wait collects it.
CupsServer::~CupsServer() {
  if (cupsd.state() == QProcess::NotRunning) return;
  cupsd.terminate();
  if (!cupsd.waitForFinished(TOOL_TIMEOUT_MS)) cupsd.kill();
  cupsd.waitForFinished(TOOL_TIMEOUT_MS);
}

bool CupsServer::WriteConfiguration(std::string& error) const {
  for (const char* folder : {"spool", "cache", "state", "log"}) {
    if (!QDir(dir.path()).mkpath(QLatin1String(folder))) {
      error = "cannot make " + dir.filePath(QLatin1String(folder)).toStdString();
      return false;
    }
  }
  // With no authentication and every operation allowed, lpadmin and the other tools can run
  // without a password prompt.
  const QString server = QStringLiteral(
                             "LogLevel warn\n"
                             "Listen %1\n"
                             "Browsing No\n"
                             "WebInterface No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n"
                             "  Order allow,deny\n"
                             "  Allow all\n"
                             "</Location>\n"
                             "<Policy default>\n"
                             "  JobPrivateAccess all\n"
                             "  JobPrivateValues none\n"
                             "  SubscriptionPrivateAccess all\n"
                             "  SubscriptionPrivateValues none\n"
                             "  <Limit All>\n"
                             "    Order deny,allow\n"
                             "    Allow all\n"
                             "  </Limit>\n"
                             "</Policy>\n")
                             .arg(Socket());
  // Everything the server keeps is in the folder; FileDevice lets a queue print to a file.
  const QString files = QStringLiteral(
                            "FileDevice Yes\n"
                            "ServerRoot %1\n"
                            "RequestRoot %1/spool\n"
                            "TempDir %1/spool\n"
                            "CacheDir %1/cache\n"
                            "StateDir %1/state\n"
                            "AccessLog %1/log/access_log\n"
                            "ErrorLog %1/log/error_log\n"
                            "PageLog %1/log/page_log\n"
                            "Printcap %1/printcap\n")
                            .arg(dir.path());
  // arg has put the folder in place of each %1: with /tmp/corvel-cups-abc, RequestRoot is
  // /tmp/corvel-cups-abc/spool. The PPD is written here too because AddQueue passes it to lpadmin
  // by this path.
  if (!WriteFile(dir.filePath(QStringLiteral("cupsd.conf")), server.toUtf8()) ||
      !WriteFile(dir.filePath(QStringLiteral("cups-files.conf")), files.toUtf8()) ||
      !WriteFile(dir.filePath(QStringLiteral("labels.ppd")), PASS_THROUGH_PPD)) {
    error = "cannot write the server's configuration in " + dir.path().toStdString();
    return false;
  }
  return true;
}

bool CupsServer::Start(std::string& error) {
  if (!dir.isValid()) {
    error = "no temporary folder";
    return false;
  }
  if (!WriteConfiguration(error)) return false;
  // The server goes when the test program goes, however it ends.
  cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  cupsd.setProcessChannelMode(QProcess::MergedChannels);
  // -f keeps cupsd in the foreground, so the process held in `cupsd` is the server itself and the
  // destructor's signals reach it. -c and -s name the two files written above in place of the
  // system's own.
  cupsd.start(
      QStringLiteral("/usr/sbin/cupsd"),
      {QStringLiteral("-f"), QStringLiteral("-c"), dir.filePath(QStringLiteral("cupsd.conf")),
       QStringLiteral("-s"), dir.filePath(QStringLiteral("cups-files.conf"))});
  if (!cupsd.waitForStarted(TOOL_TIMEOUT_MS)) {
    error = "cupsd: " + cupsd.errorString().toStdString();
    return false;
  }
  // It binds its socket once its configuration is read: nothing tells when, but a connection.
  const QDeadlineTimer deadline(START_TIMEOUT_MS);
  while (!Accepts(Socket())) {
    if (cupsd.state() == QProcess::NotRunning || deadline.hasExpired()) {
      error = "cupsd did not start: " + cupsd.readAll().toStdString() + "; see " +
              dir.filePath(QStringLiteral("log/error_log")).toStdString();
      return false;
    }
    QThread::msleep(START_RETRY_MS);
  }
  // Set only after a connection has succeeded, so a failed Start leaves this process's CUPS_SERVER
  // as it was.
  qputenv("CUPS_SERVER", QFile::encodeName(Socket()));
  return true;
}

QProcessEnvironment CupsServer::ClientEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("CUPS_SERVER"), Socket());
  return environment;
}

// A tool succeeds only if it ends within the timeout, exits normally and returns 0; the exit code
// means nothing after a crash, so the exit status is checked before it. The error text is the
// tool's path followed by its merged output.
bool CupsServer::Run(const QString& tool, const QStringList& arguments, std::string& error) const {
  QProcess process;
  process.setProcessEnvironment(ClientEnvironment());
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(tool, arguments);
  const bool finished = process.waitForFinished(TOOL_TIMEOUT_MS);
  if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    return true;
  }
  error = tool.toStdString() + ": " + process.readAll().toStdString();
  return false;
}

bool CupsServer::AddQueue(const QString& name, const QString& output, std::string& error) {
  return Run(QStringLiteral("/usr/sbin/lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("file://") + QFileInfo(output).absoluteFilePath(),
              QStringLiteral("-P"), dir.filePath(QStringLiteral("labels.ppd"))},
             error);
}

bool CupsServer::SetDefault(const QString& queue, std::string& error) {
  return Run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), queue}, error);
}

bool CupsServer::Stop(const QString& queue, std::string& error) {
  return Run(QStringLiteral("/usr/sbin/cupsdisable"), {queue}, error);
}

bool CupsServer::Reject(const QString& queue, std::string& error) {
  return Run(QStringLiteral("/usr/sbin/cupsreject"), {queue}, error);
}

// The folder is watched, not the file, which need not exist yet; the folder must, or `watch` stays
// -1 and Wait returns nullopt at once. Events queue up from here on, so a job that ends before
// Wait is called is still found.
JobOutput::JobOutput(QString file) : path(std::move(file)) {
  watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0 &&
      ::inotify_add_watch(watch, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_CLOSE_WRITE) < 0) {
    ::close(watch);
    watch = -1;
  }
}

JobOutput::~JobOutput() {
  if (watch >= 0) ::close(watch);
}

std::optional<QByteArray> JobOutput::Wait(std::chrono::milliseconds limit) {
  if (watch < 0) return std::nullopt;
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  const QDeadlineTimer deadline(limit);
  while (!deadline.hasExpired()) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0) continue;
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = ::read(watch, buffer, sizeof buffer);
    // One read can return several events, each a fixed header followed by `len` bytes of name:
    // with a 16-byte header and a `len` of 16, the next starts 32 bytes on. A failed read gives -1
    // and skips the loop.
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Other files closed in the same folder are passed over. If the file cannot be opened, the
      // wait goes on until the deadline.
      if (event->len > 0 && name == event->name) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return std::nullopt;
}

}  // namespace corvel::testing
