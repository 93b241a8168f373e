// The delivery report's parts on a small fixture of rows: the totals and the first-pass yield
// (a tracker that failed first is not first-pass, a record without an IMEI counts as failed and
// stays out of the yield), the trackers-per-hour buckets and when they become days, the
// failures' order, and every value of the history escaped on the page.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <optional>
#include <string>
#include <vector>

#include "delivery_report/delivery_page.h"
#include "delivery_report/delivery_summary.h"
#include "delivery_report/html_text.h"

namespace corvel {
namespace {

struct Session {
  const char* started;  // UTC text
  std::optional<std::string> imei;
  const char* result;  // ok, failed, skipped
  const char* station = "bench-1";
  std::optional<std::string> operatorName = "Jane Doe";
  const char* failedStep = "apn";
  const char* reason = "no reply within 20 s";
};

HistoryRow RowOf(const Session& session) {
  SessionRecord record;
  record.id = std::string("id-") + session.started;
  record.report.started = FromUtcText(QString::fromLatin1(session.started));
  record.report.imei = session.imei;
  record.report.ok = std::string(session.result) != "failed";
  record.report.skipped = std::string(session.result) == "skipped";
  if (!record.report.ok) {
    record.report.failedStep = session.failedStep;
    record.report.reason = session.reason;
  }
  record.report.port = "/dev/ttyUSB0";
  record.station = session.station;
  record.operatorName = session.operatorName;
  record.profile = "fleet.ini";
  record.fingerprint = "0123456789abcdef0123456789abcdef";
  return HistoryRowOf(RecordObject(record));
}

// Fed as the listing hands them: newest first.
DeliverySummary SummaryOf(const std::vector<Session>& oldestFirst) {
  DeliverySummary summary;
  for (auto at = oldestFirst.rbegin(); at != oldestFirst.rend(); ++at) summary.Add(RowOf(*at));
  return summary;
}

constexpr const char* A = "356938035643801";
constexpr const char* B = "356938035643802";
constexpr const char* C = "356938035643803";
constexpr const char* D = "356938035643804";
constexpr const char* E = "356938035643805";

TEST(DeliverySummary, CountsResultsAndTheFirstPassYield) {
  const DeliverySummary summary = SummaryOf({
      {"2026-12-15T09:00:00.000Z", A, "failed"},
      {"2026-12-15T09:05:00.000Z", B, "ok"},
      {"2026-12-15T09:10:00.000Z", C, "ok"},
      {"2026-12-15T09:15:00.000Z", D, "skipped"},
      {"2026-12-15T09:20:00.000Z", std::nullopt, "failed", "bench-1", std::nullopt, "read_info"},
      {"2026-12-15T09:25:00.000Z", A, "ok"},      // passed later: still not first-pass
      {"2026-12-15T09:30:00.000Z", C, "failed"},  // failed later: first-pass all the same
      {"2026-12-15T09:35:00.000Z", E, "failed"},
      {"2026-12-15T09:40:00.000Z", E, "failed"},
  });
  EXPECT_EQ(summary.Records(), 9);
  EXPECT_EQ(summary.Configured(), 3);
  EXPECT_EQ(summary.Skipped(), 1);
  EXPECT_EQ(summary.Failed(), 5);
  EXPECT_EQ(summary.WithoutImei(), 1);
  EXPECT_EQ(summary.Trackers(), 5);
  EXPECT_EQ(summary.FirstPass(), 2);  // B and C
  EXPECT_EQ(summary.YieldPermille(), 400);
  EXPECT_EQ(summary.Earliest(), "2026-12-15T09:00:00.000Z");
  EXPECT_EQ(summary.Latest(), "2026-12-15T09:40:00.000Z");
  EXPECT_EQ(summary.Operators(), std::vector<QByteArray>{"Jane Doe"});
  EXPECT_TRUE(summary.NobodyNamed());
  EXPECT_FALSE(SummaryOf({}).YieldPermille().has_value());
}

TEST(DeliverySummary, RoundsTheYieldToATenthOfAPercent) {
  struct Case {
    int firstPass, trackers;
    const char* shown;
  };
  for (const Case c : {Case{2, 3, "66.7%"}, Case{1, 3, "33.3%"}, Case{1, 16, "6.3%"},
                       Case{20, 20, "100.0%"}, Case{0, 4, "0.0%"}}) {
    std::vector<Session> sessions;
    for (int i = 0; i < c.trackers; ++i) {
      sessions.push_back({"2026-12-15T09:00:00.000Z", "35693803564" + std::to_string(1000 + i),
                          i < c.firstPass ? "ok" : "failed"});
    }
    DeliveryPage page;
    for (const Session& session : sessions) page.Add(RowOf(session));
    EXPECT_TRUE(page.Head().contains(QByteArray("id=\"first-pass-yield\">") + c.shown + "<"))
        << c.firstPass << " of " << c.trackers;
  }
}

TEST(DeliverySummary, CountsTrackersPerHourThenPerDayOverALongRange) {
  struct Case {
    std::vector<const char*> started;
    bool byDay;
    std::vector<std::pair<const char*, std::int64_t>> bars;
  };
  const Case cases[] = {
      // Only the hours that have records, in time order.
      {{"2026-12-15T09:05:00.000Z", "2026-12-15T09:55:59.999Z", "2026-12-15T11:00:00.000Z",
        "2026-12-16T00:30:00.000Z"},
       false,
       {{"2026-12-15T09", 2}, {"2026-12-15T11", 1}, {"2026-12-16T00", 1}}},
      // 72 hours from the first to the last: still by hour.
      {{"2026-12-15T00:10:00.000Z", "2026-12-17T23:50:00.000Z"},
       false,
       {{"2026-12-15T00", 1}, {"2026-12-17T23", 1}}},
      // One hour more: by day, across a month's end.
      {{"2026-12-30T00:10:00.000Z", "2026-12-30T05:00:00.000Z", "2027-01-02T00:00:00.000Z"},
       true,
       {{"2026-12-30", 2}, {"2027-01-02", 1}}},
  };
  for (const Case& c : cases) {
    std::vector<Session> sessions;
    for (const char* started : c.started) sessions.push_back({started, A, "ok"});
    const TrackerBars chart = SummaryOf(sessions).Bars();
    EXPECT_EQ(chart.byDay, c.byDay) << c.started.front();
    ASSERT_EQ(chart.bars.size(), c.bars.size()) << c.started.front();
    for (std::size_t i = 0; i < c.bars.size(); ++i) {
      EXPECT_EQ(chart.bars[i].when, c.bars[i].first);
      EXPECT_EQ(chart.bars[i].count, c.bars[i].second) << c.bars[i].first;
    }
  }
}

TEST(DeliverySummary, ListsFailuresByStepAndReasonMostFirst) {
  const auto failure = [](const char* started, const char* step, const char* reason) {
    return Session{started, A, "failed", "bench-1", "Jane Doe", step, reason};
  };
  const DeliverySummary summary = SummaryOf({
      failure("2026-12-15T09:00:00.000Z", "read_info", "no reply within 20 s"),
      failure("2026-12-15T09:01:00.000Z", "device_id", "given to another tracker"),
      failure("2026-12-15T09:02:00.000Z", "apn", "no reply within 20 s"),
      failure("2026-12-15T09:03:00.000Z", "apn", "no reply within 20 s"),
      failure("2026-12-15T09:04:00.000Z", "device_id", "given to another tracker"),
      failure("2026-12-15T09:05:00.000Z", "apn", "line lost"),
  });
  std::vector<std::string> listed;
  for (const FailureCount& f : summary.Failures()) {
    listed.push_back(f.step.toStdString() + "/" + f.reason.toStdString() + "/" +
                     std::to_string(f.count));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "apn/no reply within 20 s/2", "device_id/given to another tracker/2",
                        "apn/line lost/1", "read_info/no reply within 20 s/1"}));
}

TEST(HtmlText, EscapesWhatWouldBeMarkupAndCutsWholeCharacters) {
  const std::pair<const char*, const char*> escaped[] = {
      {"bench-1", "bench-1"},
      {"A&B <b>", "A&amp;B &lt;b&gt;"},
      {"say \"hi\" 'there'", "say &quot;hi&quot; &#39;there&#39;"},
      {"Prüfstand <1>", "Prüfstand &lt;1&gt;"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& [text, html] : escaped) EXPECT_EQ(HtmlEscaped(text), html) << text;

  EXPECT_EQ(LeadingCharacters("0123456789abcdef", 12), "0123456789ab");
  EXPECT_EQ(LeadingCharacters("short", 12), "short");
  EXPECT_EQ(LeadingCharacters("ééé", 2), "éé");
}

// A station, an operator and a reason made to break out of the page: every place shows them as
// text, and nothing the history holds becomes an element or an attribute.
TEST(DeliveryPage, EscapesEveryValueFromTheHistory) {
  const char* hostile = "<script>alert('x')</script> & \"q\"";
  const QByteArray shown = "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;";
  DeliveryPage page;
  Session session{"2026-12-15T09:00:00.000Z", A, "failed", hostile, hostile, hostile, hostile};
  page.Add(RowOf(session));
  session.started = "2026-12-15T08:00:00.000Z";
  session.result = "ok";
  page.Add(RowOf(session));
  const QByteArray html = page.Whole();
  EXPECT_FALSE(html.contains("<script")) << html.toStdString();
  EXPECT_FALSE(html.contains("'x'"));
  EXPECT_FALSE(html.contains("\"q\""));
  // The header's station and operator, the failures' step and reason, and in each of the two
  // rows the station and the operator, and the failed one's title (step and reason).
  EXPECT_EQ(html.count(shown), 2 + 2 + 2 * 2 + 2) << html.toStdString();
}

TEST(DeliveryPage, SaysThePeriodAskedForOrTheRecordsOwn) {
  const std::vector<Session> sessions{{"2026-12-15T11:00:00.000Z", A, "ok"},
                                      {"2026-12-15T09:12:44.031Z", B, "ok"}};
  struct Case {
    ReportPeriod asked;
    const char* period;
  };
  const Case cases[] = {
      {{}, "2026-12-15 09:12:44 to 2026-12-15 11:00:00 <span class=\"aside\">(the first and last"},
      {{"2026-12-15T00:00:00.000Z", "2026-12-16T00:00:00.000Z"},
       "2026-12-15 00:00:00 to 2026-12-16 00:00:00 <span class=\"aside\">(as asked"},
      {{"2026-12-15T08:00:00.000Z", {}}, "2026-12-15 08:00:00 to 2026-12-15 11:00:00"},
  };
  for (const Case& c : cases) {
    DeliveryPage page(c.asked);
    for (const Session& session : sessions) page.Add(RowOf(session));
    const QByteArray head = page.Head();
    EXPECT_TRUE(head.contains(c.period)) << c.period << "\n" << head.toStdString();
    // Newest first, the fingerprint's first twelve characters.
    const QByteArray rows = page.Rows();
    EXPECT_LT(rows.indexOf(A), rows.indexOf(B));
    EXPECT_EQ(rows.count("<tr>"), 2);
    EXPECT_TRUE(rows.contains(">0123456789ab</td>"));
  }
}

}  // namespace
}  // namespace corvel
