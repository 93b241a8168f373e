// Fills a history with a working day's kind of records, for the delivery report's benchmark and
// its picture:
//   report_fill DB N [SECONDS_APART]
// Three stations take turns, a session about every SECONDS_APART (default 20) seconds from
// 2026-12-15 07:00 UTC, a little faster or slower by the hour and with a lunch break; most trackers
// pass at once, some fail first and pass on a second plug, a few only fail, a few are skipped, and
// now and then one never answers Read Info. The same N gives the same records. They go in in one
// transaction (the schema made as corvel-provision makes it), with every key of a record but its
// chain.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <string>
#include <vector>

#include "history/history_database.h"
#include "history/history_record.h"

namespace {

using namespace corvel;

constexpr const char* STEP_NAMES[] = {"read_info",     "device_id", "server_address",
                                      "data_interval", "apn",       "gprs_login",
                                      "time_zone",     "protocol",  "device_password"};
constexpr const char* STATION_NAMES[] = {"bench-1", "bench-2", "bench-3"};

// The same numbers every run: the picture and the benchmark stay comparable.
struct Draw {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  unsigned Next(unsigned below) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<unsigned>(state % below);
  }
};

struct Failure {
  const char* step;
  const char* reason;
};
constexpr Failure FAILURES[] = {
    {"apn", "no reply within 20 s"},
    {"server_address", "no reply within 20 s"},
    {"device_id", "device ID was given to another tracker"},
    {"data_interval", "line lost"},
};

using Clock = std::chrono::system_clock;

// When the session after one at `at` starts: the pace changes by the hour, and nothing starts
// from 11:30 to 12:15.
Clock::time_point Next(Clock::time_point at, int seconds, Draw& draw) {
  using namespace std::chrono;
  const auto hour = duration_cast<hours>(at.time_since_epoch()).count();
  const auto pace = 60 + (hour * 37) % 90;  // percent of SECONDS_APART, the same all the hour
  at += milliseconds(seconds * (pace * 10 + static_cast<std::int64_t>(draw.Next(400))));
  const auto day = floor<days>(at);
  if (at >= day + minutes(11 * 60 + 30) && at < day + minutes(12 * 60 + 15)) {
    at = day + minutes(12 * 60 + 15) + milliseconds(draw.Next(60000));
  }
  return at;
}

SessionRecord Session(int index, Clock::time_point started, Draw& draw, std::int64_t& trackers) {
  SessionRecord record;
  record.id = "00000000-0000-4000-8000-" + std::to_string(100000000000LL + index).substr(0, 12);
  const int station = index % 3;
  record.station = STATION_NAMES[station];
  // The day's two shifts at the first two benches; the third is often left unnamed.
  const std::optional<std::string> names[] = {"Jane Doe", "Ray O'Neil", std::nullopt};
  record.operatorName = names[station == 2 ? (draw.Next(3) == 0 ? 2 : 1) : station];
  record.profile = draw.Next(10) == 0 ? "fleet-2027-roaming.ini" : "fleet-2027.ini";
  record.version = "1.1";
  record.fingerprint = std::string(64, '0');
  for (char& c : record.fingerprint) c = "0123456789abcdef"[draw.Next(16)];
  TrackerReport& report = record.report;
  report.started = started;
  report.port = "/dev/ttyUSB" + std::to_string(station);
  report.slot = "hub-" + std::to_string(draw.Next(8) + 1);
  report.ms = std::chrono::milliseconds(2400 + draw.Next(900));
  const unsigned fate = draw.Next(100);
  if (fate == 0) {  // never answered Read Info
    report.failedStep = "read_info";
    report.reason = "no reply within 20 s";
    report.steps = {{"read_info", false, 34, std::chrono::milliseconds(20000)}};
    return record;
  }
  report.imei = "35693803" + std::to_string(1000000 + trackers++).substr(0, 7);
  if (fate < 8) {
    const Failure& failure = FAILURES[draw.Next(4)];
    report.failedStep = failure.step;
    report.reason = failure.reason;
  }
  report.ok = report.failedStep.empty();
  report.skipped = report.ok && fate < 10;
  for (const char* step : STEP_NAMES) {
    const bool failed = report.failedStep == step;
    report.steps.push_back(
        {step, !failed, failed ? 34u : 1u, std::chrono::milliseconds(failed ? 20000 : 250)});
    if (failed || (report.skipped && report.steps.size() == 1)) break;
  }
  if (report.ok && !report.skipped) {
    record.deviceId = "8057" + report.imei->substr(8);
  }
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 3 || arguments.size() > 4) {
    std::fprintf(stderr, "usage: report_fill DB N [SECONDS_APART]\n");
    return 2;
  }
  const int count = arguments[2].toInt();
  const int seconds = arguments.size() > 3 ? arguments[3].toInt() : 20;
  std::string error;
  const auto place = ParseHistoryPlace(arguments[1], error);
  if (!place || place->kind != HistoryPlace::Kind::Sqlite) {
    std::fprintf(stderr, "report_fill: an SQLite file, please: %s\n", error.c_str());
    return 2;
  }
  {
    HistoryDatabase made(*place);
    if (!made.Open(HistoryDatabase::Opening::Record, error)) {
      std::fprintf(stderr, "report_fill: %s\n", error.c_str());
      return 2;
    }
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
  db.setDatabaseName(place->path);
  if (!db.open() || !db.transaction()) {
    std::fprintf(stderr, "report_fill: %s\n", qPrintable(db.lastError().text()));
    return 2;
  }
  const QStringList& keys = HistoryRecordKeys();
  QSqlQuery query(db);
  query.prepare(
      QStringLiteral("INSERT INTO provisioning_records (%1) VALUES (%2)")
          .arg(keys.join(u','), QStringList(keys.size(), QStringLiteral("?")).join(u',')));
  Draw draw;
  std::int64_t trackers = 0;
  Clock::time_point started = FromUtcText(QStringLiteral("2026-12-15T07:00:00.000Z"));
  std::vector<SessionRecord> retries;  // failed trackers plugged again a while later
  for (int i = 0; i < count; ++i) {
    SessionRecord record;
    started = Next(started, seconds, draw);
    if (!retries.empty() && draw.Next(4) == 0) {
      record = Session(i, started, draw, trackers);
      const SessionRecord& first = retries.front();
      record.report.imei = first.report.imei;
      record.report.ok = true;
      record.report.skipped = false;
      record.report.failedStep.clear();
      record.report.reason.clear();
      record.deviceId = "8057" + first.report.imei->substr(8);
      retries.erase(retries.begin());
    } else {
      record = Session(i, started, draw, trackers);
      // Three of four trackers that failed are tried again.
      if (!record.report.ok && record.report.imei && draw.Next(4) != 0) retries.push_back(record);
    }
    const HistoryRecord object = RecordObject(record);
    for (const QString& key : keys) {
      const QJsonValue value = object.value(key);
      if (value.isDouble()) {
        query.addBindValue(static_cast<qint64>(value.toDouble()));
      } else if (value.isArray()) {
        query.addBindValue(
            QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
      } else if (value.isString()) {
        query.addBindValue(value.toString());
      } else {
        query.addBindValue(QVariant(QMetaType(QMetaType::QString)));
      }
    }
    if (!query.exec()) {
      std::fprintf(stderr, "report_fill: %s\n", qPrintable(query.lastError().text()));
      return 2;
    }
  }
  return db.commit() ? 0 : 2;
}
