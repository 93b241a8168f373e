// What the board shows, from a known line: the state's JSON, the page and its escaping, and the
// totals against the delivery report's own summary of the same records.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "board/board_page.h"
#include "board/board_state.h"
#include "delivery_report/delivery_summary.h"

namespace corvel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const WallTime NOW = FromUtcText(QStringLiteral("2026-12-18T10:00:00.000Z"));

HistoryRow Row(const char* started, const char* station, const char* imei, bool ok,
               std::vector<StepReport> steps = {}) {
  SessionRecord record;
  record.id = std::string("id-") + started + station;
  record.report.started = FromUtcText(QString::fromLatin1(started));
  record.report.imei = imei;
  record.report.ok = ok;
  if (!ok) {
    record.report.failedStep = "apn";
    record.report.reason = "no reply within 20 s";
  }
  record.report.steps = std::move(steps);
  record.report.port = "/dev/ttyUSB0";
  record.station = station;
  record.profile = "fleet.ini";
  return HistoryRowOf(RecordObject(record));
}

// Two stations: one online with a stalled slot, one whose operator's name is a script.
BoardState KnownLine() {
  BoardState state;
  state.taken = NOW;
  state.since = NOW - std::chrono::hours(2);
  const std::vector<HistoryRow> rows = {
      Row("2026-12-18T08:10:00.000Z", "bench-1", "356938035643801", true,
          {{"read_info", true, 1, milliseconds(200)}, {"apn", true, 1, milliseconds(2000)}}),
      Row("2026-12-18T08:20:00.000Z", "bench-1", "356938035643802", false),
      Row("2026-12-18T08:30:00.000Z", "<b>bench-2</b>", "356938035643803", true),
  };
  RecentStepTimes times;
  for (const HistoryRow& row : rows) {
    state.totals.Add(row);
    times.Add(row);
  }
  StationLive one;
  one.station = "bench-1";
  one.host = "line-pc-1";
  one.program = "corvel-station";
  one.version = "1.2.0";
  one.operatorName = "Jane Doe";
  one.profile = "fleet.ini";
  one.started = NOW - std::chrono::hours(1);
  one.lastSeen = NOW - seconds(2);
  SlotLive working{"hub 1", SlotState::Working, "356938035643804", "apn", NOW - seconds(12),
                   NOW - seconds(13), "", ""};
  SlotLive failed{"hub 2", SlotState::Failed, "356938035643805", "", {}, {}, "failed",
                  "no reply within 20 s"};
  one.slotRows = {working, failed};
  StationLive two = one;
  two.station = "<b>bench-2</b>";
  two.operatorName = "<script>alert(1)</script>";
  two.slotRows = {SlotLive{"\"quoted\" & <slot>", SlotState::Empty, {}, "", {}, {}, "", ""}};
  state.line = ViewOfLine({one, two}, std::nullopt, times.Medians(), NOW);
  return state;
}

TEST(BoardState, TheJsonHoldsEveryStationSlotAndTotalAsTheReportCountsThem) {
  const BoardState state = KnownLine();
  const QJsonObject json = QJsonDocument::fromJson(StateJson(state)).object();
  EXPECT_EQ(json.value("stalls").toInt(), 1);
  EXPECT_TRUE(json.value("history_problem").isNull());

  DeliverySummary report;
  report.Add(Row("2026-12-18T08:10:00.000Z", "bench-1", "356938035643801", true));
  report.Add(Row("2026-12-18T08:20:00.000Z", "bench-1", "356938035643802", false));
  report.Add(Row("2026-12-18T08:30:00.000Z", "<b>bench-2</b>", "356938035643803", true));
  const QJsonObject line = json.value("line").toObject();
  EXPECT_EQ(line.value("configured").toInt(), report.Configured());
  EXPECT_EQ(line.value("failed").toInt(), report.Failed());
  EXPECT_EQ(line.value("first_pass_yield_permille").toInt(), report.YieldPermille().value());
  EXPECT_DOUBLE_EQ(line.value("trackers_per_hour").toDouble(), 1.0);  // 2 in 2 hours
  EXPECT_EQ(line.value("failures").toArray().at(0).toObject().value("step").toString(), "apn");

  const QJsonArray stations = json.value("stations").toArray();
  ASSERT_EQ(stations.size(), 2);
  const QJsonObject two = stations.at(0).toObject();  // "<" sorts before "b"
  EXPECT_EQ(two.value("station").toString(), "<b>bench-2</b>");
  EXPECT_EQ(two.value("operator").toString(), "<script>alert(1)</script>");
  const QJsonObject one = stations.at(1).toObject();
  EXPECT_EQ(one.value("status").toString(), "online");
  EXPECT_EQ(one.value("totals").toObject().value("configured").toInt(), 1);
  EXPECT_EQ(one.value("totals").toObject().value("failed").toInt(), 1);
  const QJsonObject stalled = one.value("slots").toArray().at(0).toObject();
  EXPECT_EQ(stalled.value("state").toString(), "working");
  EXPECT_EQ(stalled.value("step").toString(), "apn");
  EXPECT_EQ(stalled.value("in_step_ms").toInt(), 12000);
  EXPECT_TRUE(stalled.value("stalled").toBool());  // over 3 x 2 s and over 10 s
  const QJsonObject failed = one.value("slots").toArray().at(1).toObject();
  EXPECT_EQ(failed.value("reason").toString(), "no reply within 20 s");
  EXPECT_TRUE(failed.value("in_step_ms").isNull());
}

TEST(BoardPage, ShowsEveryValueAsTextAndCountsTheStallsInItsTitle) {
  const BoardState state = KnownLine();
  const QByteArray page = BoardPageHtml(state, false);
  EXPECT_TRUE(page.contains("<title>Line board (1 stall)</title>"));
  EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_FALSE(page.contains("<script>alert"));
  EXPECT_TRUE(page.contains("&lt;b&gt;bench-2&lt;/b&gt;"));
  EXPECT_TRUE(page.contains("&quot;quoted&quot; &amp; &lt;slot&gt;"));
  EXPECT_TRUE(page.contains("<li class=\"tile working stalled\">"));
  EXPECT_TRUE(page.contains("data-in-step-ms=\"12000\">0:12</span>"));
  EXPECT_TRUE(page.contains("<noscript><meta http-equiv=\"refresh\" content=\"5\"></noscript>"));
  EXPECT_TRUE(page.contains("<nav>"));
  // Nothing from elsewhere: the stylesheet and the script are the board's own.
  EXPECT_FALSE(page.contains("http://"));
  EXPECT_FALSE(page.contains("https://"));

  const QByteArray kiosk = BoardPageHtml(state, true);
  EXPECT_TRUE(kiosk.contains("<body class=\"kiosk\">"));
  EXPECT_FALSE(kiosk.contains("<nav>"));
}

TEST(BoardPage, SaysWhenTheHistoryCannotBeRead) {
  BoardState state = KnownLine();
  state.historyProblem = "the history is unreachable: <connection refused>";
  const QByteArray line = LineHtml(state, false);
  EXPECT_TRUE(line.contains("role=\"alert\">the history is unreachable: &lt;connection refused&gt;</p>"));
  EXPECT_EQ(QJsonDocument::fromJson(StateJson(state)).object().value("history_problem").toString(),
            "the history is unreachable: <connection refused>");
}

}  // namespace
}  // namespace corvel
