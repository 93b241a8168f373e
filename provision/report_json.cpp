/*
 * Turns one tracker's report into a line of JSON Lines text. ReportLine builds the object and uses
 * UtcTimestamp for the start time.
 */
#include "provision/report_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <ctime>

namespace corvel {
namespace {

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

QString Result(bool ok) {
  return ok ? QStringLiteral("ok") : QStringLiteral("failed");
}

}  // namespace

// Works for times before 1970 as well, by keeping the millisecond part between 0 and 999.
std::string UtcTimestamp(std::chrono::system_clock::time_point at) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(at).time_since_epoch().count();
  // Integer division rounds toward zero, so a negative remainder needs one second less. For -1 ms,
  // the quotient 0 becomes -1 and the milliseconds below become 999, which gives
  // 1969-12-31T23:59:59.999Z.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>((ms % 1000 + 1000) % 1000));
  return text;
}

// The imei key is present even when no IMEI is known, with null as its value. QJsonObject keeps
// its keys sorted, so the order of insertion does not set the order in the output.
QByteArray ReportLine(const TrackerReport& report) {
  QJsonArray steps;
  for (const StepReport& step : report.steps) {
    steps.append(QJsonObject{
        {QStringLiteral("step"), Text(step.step)},
        {QStringLiteral("result"), Result(step.ok)},
        {QStringLiteral("tries"), static_cast<qint64>(step.tries)},
        {QStringLiteral("ms"), static_cast<qint64>(step.ms.count())},
    });
  }
  QJsonObject object{
      {QStringLiteral("port"), Text(report.port)},
      {QStringLiteral("imei"), report.imei ? QJsonValue(Text(*report.imei)) : QJsonValue()},
      {QStringLiteral("result"), Result(report.ok)},
      {QStringLiteral("steps"), steps},
      {QStringLiteral("ms"), static_cast<qint64>(report.ms.count())},
  };
  // The slot and the start time appear together or not at all.
  if (report.slot) {
    object.insert(QStringLiteral("slot"), Text(*report.slot));
    object.insert(QStringLiteral("started"), QString::fromStdString(UtcTimestamp(report.started)));
  }
  if (!report.ok) {
    object.insert(QStringLiteral("failed_step"), Text(report.failedStep));
    object.insert(QStringLiteral("reason"), Text(report.reason));
  }
  // Compact output contains no line breaks, so the added newline is the only one and marks the end
  // of the record.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace corvel
