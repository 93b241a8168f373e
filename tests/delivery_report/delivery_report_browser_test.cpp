// corvel-history --format html read the way a person reads it: the page written from a real
// history, opened in headless Chromium, and what its DOM shows held against the records the
// history was given. Also printed to PDF, as a person would print it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <string>
#include <vector>

#include "history/history_database.h"
#include "history/history_record.h"
#include "tests/delivery_report/headless_browser.h"

namespace corvel {
namespace {

using testing::BrowserRun;
using testing::RunHeadlessBrowser;

// Three stations, one made to break out of the page and one with an ampersand; two operators
// (one with an apostrophe) and sessions with nobody named; 20 trackers, four of which fail first
// and pass later, two that only fail, one skipped; two reasons; two sessions without an IMEI.
const char* const STATIONS[] = {"bench-1", "Bench 2 & Sons", "<script>alert(1)</script>"};
const std::optional<std::string> OPERATORS[] = {"Jane Doe", "Ray O'Neil", std::nullopt};
constexpr const char* NO_REPLY = "no reply within 20 s";
constexpr const char* GIVEN = "device ID 80571924603 was given to IMEI 490154203237518";

struct Planned {
  int minute;   // after 09:00 UTC on 2026-12-15
  int tracker;  // -1: no IMEI
  const char* result;
  const char* step = "";
  const char* reason = "";
};

std::vector<Planned> Plan() {
  std::vector<Planned> plan;
  for (int tracker = 0; tracker < 20; ++tracker) {
    const int minute = tracker * 7;
    switch (tracker) {
      case 3:
      case 7:
      case 11:
        plan.push_back({minute, tracker, "failed", "apn", NO_REPLY});
        plan.push_back({180 + tracker, tracker, "ok"});
        break;
      case 15:
        plan.push_back({minute, tracker, "failed", "device_id", GIVEN});
        plan.push_back({180 + tracker, tracker, "ok"});
        break;
      case 5:
        plan.push_back({minute, tracker, "failed", "apn", NO_REPLY});
        break;
      case 13:
        plan.push_back({minute, tracker, "failed", "device_id", GIVEN});
        break;
      case 9:
        plan.push_back({minute, tracker, "skipped"});
        break;
      default:
        plan.push_back({minute, tracker, "ok"});
    }
  }
  plan.push_back({90, -1, "failed", "read_info", NO_REPLY});
  plan.push_back({91, -1, "failed", "read_info", NO_REPLY});
  return plan;
}

HistoryRecord RecordOf(const Planned& planned, int index) {
  SessionRecord record;
  record.id = "report-" + std::to_string(index);
  const int who = planned.tracker < 0 ? 2 : planned.tracker % 3;
  record.station = STATIONS[who];
  record.operatorName = OPERATORS[planned.tracker < 0 ? 2 : (planned.tracker / 2) % 3];
  record.profile = "fleet-2027.ini";
  record.version = "1.1";
  record.fingerprint = std::string(64, static_cast<char>('a' + index % 6));
  TrackerReport& report = record.report;
  report.started = FromUtcText(QStringLiteral("2026-12-15T09:00:00.000Z")) +
                   std::chrono::minutes(planned.minute);
  report.port = "/dev/ttyUSB" + std::to_string(who);
  report.slot = "hub-" + std::to_string(index % 4 + 1);
  if (planned.tracker >= 0) report.imei = "3569380356438" + std::to_string(10 + planned.tracker);
  report.ok = std::string(planned.result) != "failed";
  report.skipped = std::string(planned.result) == "skipped";
  report.failedStep = planned.step;
  report.reason = planned.reason;
  report.ms = std::chrono::milliseconds(900);
  if (report.ok && !report.skipped) record.deviceId = "805719246" + std::to_string(10 + index);
  return RecordObject(record);
}

// The text of the element with `id` (its first text node), as the DOM writes it.
std::string TextOf(const QString& dom, const char* id) {
  const QRegularExpression element(
      QStringLiteral("<[^>]*\\bid=\"%1\"[^>]*>([^<]*)<").arg(QLatin1String(id)));
  return element.match(dom).captured(1).trimmed().toStdString();
}

// The DOM from `start` to the first `end` after it.
QString Slice(const QString& dom, const QString& start, const QString& end) {
  const qsizetype from = dom.indexOf(start);
  if (from < 0) return {};
  const qsizetype to = dom.indexOf(end, from);
  return dom.mid(from, to < 0 ? -1 : to - from);
}

class DeliveryReportInBrowser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    std::string error;
    const auto place = ParseHistoryPlace(History(), error);
    ASSERT_TRUE(place) << error;
    HistoryDatabase database(*place);
    ASSERT_TRUE(database.Open(HistoryDatabase::Opening::Record, error)) << error;
    const std::vector<Planned> plan = Plan();
    for (std::size_t i = 0; i < plan.size(); ++i) {
      ASSERT_TRUE(database.Insert(RecordOf(plan[i], static_cast<int>(i)), error)) << error;
    }
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static QString History() { return folder->filePath(QStringLiteral("history.sqlite")); }

  // corvel-history's page for `filters`, saved as a file the browser opens.
  static QString Page(const QStringList& filters) {
    QProcess program;
    program.start(QStringLiteral(CORVEL_HISTORY_PATH),
                  QStringList{QStringLiteral("--history"), History(), QStringLiteral("--format"),
                              QStringLiteral("html")} +
                      filters);
    EXPECT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QString path = folder->filePath(QStringLiteral("page-%1.html").arg(++pages));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program.readAllStandardOutput());
    return path;
  }

  static QString Dom(const QString& page) {
    const BrowserRun run =
        RunHeadlessBrowser({QStringLiteral("--dump-dom")}, QUrl::fromLocalFile(page).toString());
    EXPECT_TRUE(run.finished) << run.problem.toStdString();
    return QString::fromUtf8(run.out);
  }

  static inline QTemporaryDir* folder = nullptr;
  static inline int pages = 0;
};

TEST_F(DeliveryReportInBrowser, ShowsWhatTheRecordsHold) {
  const QString dom = Dom(Page({}));
  ASSERT_TRUE(dom.contains(QLatin1String("Delivery report"))) << dom.left(2000).toStdString();

  // 26 sessions: 13 trackers ok at once, 4 ok after a failure, 1 skipped; 4 + 2 failed trackers'
  // sessions and 2 without an IMEI. First pass: 13 of the 20 IMEIs.
  EXPECT_EQ(TextOf(dom, "configured"), "17");
  EXPECT_EQ(TextOf(dom, "skipped"), "1");
  EXPECT_EQ(TextOf(dom, "failed"), "8");
  EXPECT_EQ(TextOf(dom, "sessions"), "26");
  EXPECT_EQ(TextOf(dom, "first-pass-yield"), "65.0%");

  const QString failures =
      Slice(dom, QStringLiteral("id=\"failures\""), QStringLiteral("</table>"));
  const QRegularExpression row(
      QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td><td class=\"count\">([0-9]+)</td></tr>"));
  QStringList listed;
  for (const auto& match : row.globalMatch(failures)) {
    listed << match.captured(1) + u'|' + match.captured(2) + u'|' + match.captured(3);
  }
  EXPECT_EQ(listed, (QStringList{QStringLiteral("apn|%1|4").arg(QLatin1String(NO_REPLY)),
                                 QStringLiteral("device_id|%1|2").arg(QLatin1String(GIVEN)),
                                 QStringLiteral("read_info|%1|2").arg(QLatin1String(NO_REPLY))}));

  EXPECT_EQ(Slice(dom, QStringLiteral("id=\"records\""), QStringLiteral("</table>"))
                .count(QStringLiteral("<tr>")),
            1 + 26);  // the header's and one a session

  // Sessions from 09:00 to 12:19: four hours with records, the bars' counts adding up to all.
  const QRegularExpression bar(QStringLiteral("<rect class=\"bar\"[^>]*><title>[^<]*: ([0-9]+) "));
  int bars = 0;
  int counted = 0;
  for (const auto& match : bar.globalMatch(dom)) {
    ++bars;
    counted += match.captured(1).toInt();
  }
  EXPECT_EQ(bars, 4);
  EXPECT_EQ(counted, 26);

  // The names are text: escaped in the DOM, and the page has no script at all.
  EXPECT_EQ(TextOf(dom, "stations"),
            "&lt;script&gt;alert(1)&lt;/script&gt;, Bench 2 &amp; Sons, bench-1");
  EXPECT_TRUE(dom.contains(QLatin1String("<td>&lt;script&gt;alert(1)&lt;/script&gt;<span")));
  EXPECT_FALSE(dom.contains(QLatin1String("<script"), Qt::CaseInsensitive));
  EXPECT_TRUE(Slice(dom, QStringLiteral("id=\"operators\""), QStringLiteral("</dd>"))
                  .contains(QLatin1String("Jane Doe, Ray O'Neil, <em>(nobody named)</em>")));
}

TEST_F(DeliveryReportInBrowser, ShowsOnlyWhatTheFiltersList) {
  // Bench 2's first sessions only (trackers 1, 4, 7, 10, 13, 16, 19; 7 and 13 failed).
  const QString dom = Dom(Page({QStringLiteral("--station"), QStringLiteral("Bench 2 & Sons"),
                                QStringLiteral("--since"), QStringLiteral("2026-12-15T09:00"),
                                QStringLiteral("--until"), QStringLiteral("2026-12-15T12:00")}));
  EXPECT_EQ(TextOf(dom, "stations"), "Bench 2 &amp; Sons");
  EXPECT_EQ(TextOf(dom, "configured"), "5");
  EXPECT_EQ(TextOf(dom, "failed"), "2");
  EXPECT_EQ(TextOf(dom, "sessions"), "7");
  EXPECT_EQ(TextOf(dom, "first-pass-yield"), "71.4%");
  EXPECT_TRUE(dom.contains(QLatin1String("2026-12-15 09:00:00 to 2026-12-15 12:00:00")));
}

TEST_F(DeliveryReportInBrowser, PrintsToPdf) {
  const QString page = Page({});
  const QString pdf = folder->filePath(QStringLiteral("report.pdf"));
  const BrowserRun run = RunHeadlessBrowser(
      {QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf},
      QUrl::fromLocalFile(page).toString());
  ASSERT_TRUE(run.finished) << run.problem.toStdString();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no PDF made";
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // Every page A4 (595 x 842 points), as the page's style asks; 27 rows need no second one.
  const QRegularExpression a4(QStringLiteral("/MediaBox \\[0 0 59[45][.0-9]* 84[12][.0-9]*\\]"));
  EXPECT_TRUE(a4.match(QString::fromLatin1(bytes)).hasMatch());
}

}  // namespace
}  // namespace corvel
