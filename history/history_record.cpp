#include "history/history_record.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

namespace corvel {
namespace {

QJsonValue Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

QJsonValue TextOrNull(const std::optional<std::string>& utf8) {
  return utf8 ? Text(*utf8) : QJsonValue(QJsonValue::Null);
}

QString Result(const TrackerReport& report) {
  if (!report.ok) return QStringLiteral("failed");
  return report.skipped ? QStringLiteral("skipped") : QStringLiteral("ok");
}

}  // namespace

const QStringList& HistoryRecordKeys() {
  static const QStringList KEYS{
      QStringLiteral("id"),          QStringLiteral("started"),   QStringLiteral("ms"),
      QStringLiteral("station"),     QStringLiteral("slot"),      QStringLiteral("port"),
      QStringLiteral("imei"),        QStringLiteral("device_id"), QStringLiteral("profile"),
      QStringLiteral("fingerprint"), QStringLiteral("result"),    QStringLiteral("failed_step"),
      QStringLiteral("reason"),      QStringLiteral("steps"),     QStringLiteral("version")};
  return KEYS;
}

HistoryRecord MakeHistoryRecord(const TrackerReport& report, const RecordContext& context) {
  QJsonArray steps;
  for (const StepReport& step : report.steps) {
    steps.append(QJsonObject{
        {QStringLiteral("step"), Text(step.step)},
        {QStringLiteral("result"), step.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
        {QStringLiteral("tries"), static_cast<qint64>(step.tries)},
        {QStringLiteral("ms"), static_cast<qint64>(step.ms.count())},
    });
  }
  // A session that never started its clock (a report made elsewhere) began `ms` before now.
  const auto started = report.started.time_since_epoch().count() != 0
                           ? report.started
                           : std::chrono::system_clock::now() - report.ms;
  const bool failed = !report.ok;
  return HistoryRecord{
      {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
      {QStringLiteral("started"), UtcText(started)},
      {QStringLiteral("ms"), static_cast<qint64>(report.ms.count())},
      {QStringLiteral("station"), Text(context.station)},
      {QStringLiteral("slot"), TextOrNull(report.slot)},
      {QStringLiteral("port"), Text(report.port)},
      {QStringLiteral("imei"), TextOrNull(report.imei)},
      {QStringLiteral("device_id"), TextOrNull(context.deviceId)},
      {QStringLiteral("profile"), Text(context.profile)},
      {QStringLiteral("fingerprint"), Text(context.fingerprint)},
      {QStringLiteral("result"), Result(report)},
      {QStringLiteral("failed_step"),
       failed ? Text(report.failedStep) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("reason"), failed ? Text(report.reason) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("steps"), steps},
      {QStringLiteral("version"), Text(context.version)},
  };
}

QString UtcText(std::chrono::system_clock::time_point at) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC).toString(Qt::ISODateWithMs);
}

std::chrono::system_clock::time_point FromUtcText(const QString& text) {
  const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

}  // namespace corvel
