// Headless Chromium as the tests start it: found on PATH (or CORVEL_CHROMIUM), each run in a
// new empty profile folder of its own, nothing fetched from the network, and a time-out.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

namespace corvel::testing {

struct BrowserRun {
  bool finished = false;  // exited on its own, with status 0, within the time-out
  QByteArray out;         // its standard output (--dump-dom: the page's DOM)
  QString problem;        // why not, for the test's message
};

// The browser's program, or empty when there is none.
QString ChromiumProgram();

// Runs the browser on `url` with `arguments` (--dump-dom, --screenshot=..., --print-to-pdf=...).
BrowserRun RunHeadlessBrowser(const QStringList& arguments, const QString& url,
                              std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace corvel::testing
