/*
 * Finds a Chromium binary, runs it to its end on one page and hands back what it printed, or why
 * the run failed. The call blocks the caller. Each failure returns early with problem filled in
 * and finished still false, so callers look at finished before they use out.
 */
#include "tests/delivery_report/headless_browser.h"

#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace corvel::testing {

QString ChromiumProgram() {
  const QString chosen = qEnvironmentVariable("CORVEL_CHROMIUM");
  if (!chosen.isEmpty()) return chosen;
  return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

BrowserRun RunHeadlessBrowser(const QStringList& arguments, const QString& url,
                              std::chrono::seconds timeout) {
  BrowserRun run;
  const QString program = ChromiumProgram();
  if (program.isEmpty()) {
    run.problem = QStringLiteral("no chromium on PATH (scripts/setup installs it)");
    return run;
  }
  // Declared before the QProcess, so it is destroyed after it: the folder is removed once the
  // browser is gone.
  QTemporaryDir profile;
  QStringList all{QStringLiteral("--headless"),
                  QStringLiteral("--disable-gpu"),
                  QStringLiteral("--disable-quic"),
                  QStringLiteral("--no-first-run"),
                  QStringLiteral("--disable-background-networking"),
                  QStringLiteral("--disable-component-update"),
                  QStringLiteral("--disable-sync"),
                  QStringLiteral("--user-data-dir=") + profile.path()};
  // Chromium's sandbox refuses to run as root; anyone else keeps it.
  if (::geteuid() == 0) all << QStringLiteral("--no-sandbox");
  all << arguments << url;
  QProcess browser;
  browser.start(program, all);
  if (!browser.waitForStarted()) {
    run.problem = program + QStringLiteral(" did not start: ") + browser.errorString();
    return run;
  }
  if (!browser.waitForFinished(static_cast<int>(timeout.count() * 1000))) {
    browser.kill();
    // kill() only asks for the end; this waits for it, so no browser still writes to the profile
    // when it is removed.
    browser.waitForFinished();
    run.problem = QStringLiteral("chromium took longer than %1 s").arg(timeout.count());
    return run;
  }
  // Read before the status is judged, so a run that ends badly still carries its output.
  run.out = browser.readAllStandardOutput();
  if (browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0) {
    run.problem = QStringLiteral("chromium ended with status %1: %2")
                      .arg(browser.exitCode())
                      .arg(QString::fromUtf8(browser.readAllStandardError().right(2000)));
    return run;
  }
  run.finished = true;
  return run;
}

}  // namespace corvel::testing
