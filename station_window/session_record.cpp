/*
 * Turns finished sessions into export files and a log line. ObjectOf makes one JSON object per
 * session from the history's record; RecordsAsJsonLines writes it whole, while RecordsAsCsv picks
 * its values by RECORD_KEYS, which fixes the columns and their order. LogLine works from the
 * report alone.
 */
#include "station_window/session_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "corvel/build_settings.h"
#include "history/history_record.h"
#include "session/progress_text.h"

namespace corvel {
namespace {

QJsonValue Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The history's own record of the session: the window exports exactly what the history keeps.
QJsonObject ObjectOf(const SessionRecord& record) {
  QJsonObject object = MakeHistoryRecord(
      record.report, RecordContext{record.station, record.profile, record.fingerprint,
                                   record.deviceId, std::string(build_settings::VERSION)});
  object.insert(QStringLiteral("id"), Text(record.id));
  // Without a history there is no key to make a fingerprint with.
  if (record.fingerprint.empty()) object.insert(QStringLiteral("fingerprint"), QJsonValue());
  return object;
}

// RFC 4180: a field with a separator, a quote or a line break is quoted, its quotes doubled.
QByteArray CsvField(const QJsonValue& value) {
  // Stays empty for null, for a missing key and for kinds not handled below.
  QByteArray text;
  if (value.isString()) {
    text = value.toString().toUtf8();
  } else if (value.isArray()) {
    // The steps become compact JSON in one field: ["a","b"] holds commas and quotes, so it ends as
    // "[""a"",""b""]".
    text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  } else if (value.isDouble()) {
    // For whole numbers: toInteger gives 0 for a number with a fraction.
    text = QByteArray::number(value.toInteger());
  }
  if (text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r')) {
    // The inner quotes are doubled before the outer ones are added; the other way round the outer
    // ones would be doubled too.
    text.replace("\"", "\"\"");
    text = '"' + text + '"';
  }
  return text;
}

}  // namespace

std::string ResultWord(const TrackerReport& report) {
  // Failure is asked first, so a report that is not ok reads "failed" even if it is marked
  // skipped.
  if (!report.ok) return "failed";
  return report.skipped ? "skipped" : "ok";
}

QByteArray RecordsAsJsonLines(std::span<const SessionRecord> records) {
  QByteArray out;
  for (const SessionRecord& record : records) {
    // Compact JSON escapes line breaks inside texts, so a record cannot spread over two lines.
    out += QJsonDocument(ObjectOf(record)).toJson(QJsonDocument::Compact) + '\n';
  }
  return out;
}

QByteArray RecordsAsCsv(std::span<const SessionRecord> records) {
  QByteArray out;
  for (const char* key : RECORD_KEYS) out += QByteArray(out.isEmpty() ? "" : ",") + key;
  out += '\n';
  for (const SessionRecord& record : records) {
    const QJsonObject object = ObjectOf(record);
    QByteArray line;
    for (std::size_t i = 0; i < RECORD_KEYS.size(); ++i) {
      if (i > 0) line += ',';
      // A key the object lacks gives an empty field, so the later columns stay under their
      // headings.
      line += CsvField(object.value(QLatin1String(RECORD_KEYS[i])));
    }
    out += line + '\n';
  }
  return out;
}

std::string LogLine(const SessionRecord& record) {
  const TrackerReport& report = record.report;
  const std::time_t end = std::chrono::system_clock::to_time_t(report.started + report.ms);
  std::tm local{};
  localtime_r(&end, &local);
  // Room for the eight characters of "14:03:22" and the closing null.
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::string line = std::string(time) + "  " + report.slot.value_or(report.port) + "  " +
                     report.imei.value_or("no IMEI") + "  ";
  switch (OutcomeOf(report)) {
    case SessionOutcome::Configured:
      line += "configured";
      break;
    case SessionOutcome::Skipped:
      line += "skipped (done before)";
      break;
    case SessionOutcome::Failed:
      line += "failed at " + report.failedStep + ": " + report.reason;
      break;
  }
  return line;
}

}  // namespace corvel
