// The shift's counts, the log's lines, and the run's records as the export writes them (with the
// history's own writers).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "corvel/build_settings.h"
#include "history/history_record.h"
#include "profile/profile.h"
#include "station_window/log_line.h"
#include "station_window/profile_summary.h"
#include "station_window/shift_counters.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;

// A skipped report is Report(true, true): ok is set as well, so whoever sorts outcomes has to look
// at skipped first. The failed one ends at apn after 34 tries, and its reason holds a comma and
// quotes for the CSV test to escape. The steps' 12 ms and 20'000 ms add up to the session's 20'012
// ms.
TrackerReport Report(bool ok, bool skipped = false) {
  TrackerReport report;
  report.port = "/dev/pts/4";
  report.slot = "slot-1";
  report.imei = "356938035643809";
  report.ok = ok;
  report.skipped = skipped;
  if (!ok) {
    report.failedStep = "apn";
    report.reason = "no reply, \"twice\"";
  }
  report.steps = {{"read_info", true, 1, 12ms}, {"apn", ok, ok ? 1u : 34u, 20'000ms}};
  report.ms = 20'012ms;
  // 2026-12-15T13:04:05.123Z
  report.started = std::chrono::system_clock::time_point{} + 1'797'339'845'123ms;
  return report;
}

// Filled by position, so the values must follow the order of SessionRecord's fields: two strings
// swapped here would still compile and only show up in the exports. The last two fields stay empty
// until a test sets them.
SessionRecord Record(TrackerReport report) {
  const std::string version(build_settings::VERSION);
  return {"id-1", std::move(report), "bench-1", "tracker.ini", "ab12", "12345678901", version, {},
          {}};
}

TEST(ShiftCounters, CountsEachOutcomeAndResets) {
  // The counters are handed each moment instead of reading a clock, so the test can move through
  // hours without waiting.
  const auto t0 = ShiftCounters::Clock::time_point{} + 100h;
  ShiftCounters counters(t0);
  for (const auto& report : {Report(true), Report(true), Report(false), Report(true, true)}) {
    counters.Count(OutcomeOf(report));
  }
  EXPECT_EQ(counters.Configured(), 2u);
  EXPECT_EQ(counters.Failed(), 1u);
  EXPECT_EQ(counters.Skipped(), 1u);
  // Failed and skipped trackers count in the rate too: 4 in half an hour is 8 per hour, where the
  // 2 configured alone would give 4.
  EXPECT_DOUBLE_EQ(counters.PerHour(t0 + 30min), 8.0);
  // The first minute counts as a whole one.
  EXPECT_DOUBLE_EQ(counters.PerHour(t0 + 1s), 240.0);
  counters.Reset(t0 + 30min);
  EXPECT_EQ(counters.Total(), 0u);
  EXPECT_DOUBLE_EQ(counters.PerHour(t0 + 2h), 0.0);
  EXPECT_EQ(PerHourText(8.0), "8.0");
  // A small rate keeps one decimal, a large one is shown whole.
  EXPECT_EQ(PerHourText(240.4), "240");
}

TEST(SessionRecord, JsonLinesCarryTheHistorysKeys) {
  TrackerReport noImei = Report(false);
  noImei.imei.reset();
  const std::vector<SessionRecord> records = {Record(Report(true)), Record(Report(true, true)),
                                              Record(noImei)};
  const QList<QByteArray> lines = RecordsAsJsonLines(records).split('\n');
  ASSERT_EQ(lines.size(), 4);  // three lines and the empty rest after the last line feed
  EXPECT_TRUE(lines[3].isEmpty());
  const QJsonObject ok = QJsonDocument::fromJson(lines[0]).object();
  const QStringList& keys = HistoryRecordKeys();
  // The same number of keys, with each expected key present, means the line has exactly the
  // history's keys and no extra one.
  EXPECT_EQ(ok.keys().size(), keys.size());
  for (const QString& key : keys) EXPECT_TRUE(ok.contains(key)) << key.toStdString();
  EXPECT_EQ(ok.value("started").toString(), "2026-12-15T13:04:05.123Z");
  EXPECT_EQ(ok.value("result").toString(), "ok");
  EXPECT_EQ(ok.value("slot").toString(), "slot-1");
  EXPECT_EQ(ok.value("device_id").toString(), "12345678901");
  // A value that does not apply is written as null, not left out: for an absent key QJsonObject
  // gives an undefined value, and isNull() would be false.
  EXPECT_TRUE(ok.value("failed_step").isNull());
  EXPECT_EQ(ok.value("steps").toArray().at(1).toObject().value("tries").toInt(), 1);
  EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value("result").toString(), "skipped");
  const QJsonObject failed = QJsonDocument::fromJson(lines[2]).object();
  EXPECT_EQ(failed.value("result").toString(), "failed");
  EXPECT_EQ(failed.value("failed_step").toString(), "apn");
  EXPECT_TRUE(failed.value("imei").isNull());
}

TEST(SessionRecord, CsvQuotesWhatASpreadsheetWouldSplit) {
  SessionRecord record = Record(Report(false));
  record.operatorName = "Doe, Jane";
  record.link = ChainLink{"c-1", 7, "0f"};
  const std::vector<SessionRecord> records = {record};
  // Splitting at line feeds works as long as no field holds one. The three parts are the header,
  // the record and the empty rest after the last line feed.
  const QList<QByteArray> lines = RecordsAsCsv(records).split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0],
            "id,started,ms,station,slot,operator,port,imei,device_id,profile,fingerprint,result,"
            "failed_step,reason,steps,version,chain_id,seq,chain");
  // A quote inside a quoted field is doubled, also throughout the JSON of the steps column. The
  // line is checked from both ends because the version, which changes with the build, stands
  // between them.
  EXPECT_TRUE(
      lines[1].startsWith("id-1,2026-12-15T13:04:05.123Z,20012,bench-1,slot-1,\"Doe, Jane\","
                          "/dev/pts/4,356938035643809,12345678901,tracker.ini,ab12,failed,apn,"
                          "\"no reply, \"\"twice\"\"\",\"[{\"\"ms\"\":12,"))
      << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(",c-1,7,0f")) << lines[1].toStdString();
}

TEST(SessionRecord, LogLineNamesSlotImeiAndOutcome) {
  EXPECT_NE(LogLine(Record(Report(true))).find("  slot-1  356938035643809  configured"),
            std::string::npos);
  EXPECT_NE(LogLine(Record(Report(true, true))).find("skipped"), std::string::npos);
  // Without an IMEI the line says so in its place, so the columns keep their order.
  TrackerReport failed = Report(false);
  failed.imei.reset();
  EXPECT_NE(LogLine(Record(failed)).find("  slot-1  no IMEI  failed at apn: no reply"),
            std::string::npos);
}

TEST(ProfileSummary, NamesKeysNeverValues) {
  Profile profile;
  profile.devicePassword = "s3cr3t";
  profile.gprsLogin = GprsLogin{"user", "pa55word"};
  profile.apn = "internet";
  const std::string text = ProfileKeysText(profile);
  // The keys come in a fixed order, not the order they were set in: device_password was set first
  // and is listed last. The one GPRS login gives two keys.
  EXPECT_EQ(text, "apn, gprs_user, gprs_password, device_password");
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(ProfileKeysText(Profile{}), "no group");
}

}  // namespace
}  // namespace corvel
