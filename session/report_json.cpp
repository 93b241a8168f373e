/*
 * Turns a tracker's report and its label outcome into one JSON object on a line of its own. The
 * steps are gathered first, then the fields common to all reports, and last those that depend on a
 * slot or a failure.
 */
#include "session/report_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "session/progress_text.h"

namespace corvel {
namespace {

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// For steps only, which have two outcomes; the tracker's own result comes from ResultWord.
QString Result(bool ok) {
  return ok ? QStringLiteral("ok") : QStringLiteral("failed");
}

}  // namespace

QByteArray ReportLine(const TrackerReport& report, const std::optional<std::string>& label) {
  QJsonArray steps;
  for (const StepReport& step : report.steps) {
    steps.append(QJsonObject{
        {QStringLiteral("step"), Text(step.step)},
        {QStringLiteral("result"), Result(step.ok)},
        {QStringLiteral("tries"), static_cast<qint64>(step.tries)},
        {QStringLiteral("ms"), static_cast<qint64>(step.ms.count())},
    });
  }
  // QJsonObject sorts its keys, so this order is not the order in the output and readers have to
  // go by name.
  QJsonObject object{
      {QStringLiteral("port"), Text(report.port)},
      {QStringLiteral("imei"), report.imei ? QJsonValue(Text(*report.imei)) : QJsonValue()},
      {QStringLiteral("result"), Text(ResultWord(report))},
      {QStringLiteral("steps"), steps},
      {QStringLiteral("ms"), static_cast<qint64>(report.ms.count())},
      {QStringLiteral("label"), label ? QJsonValue(Text(*label)) : QJsonValue()},
  };
  if (report.slot) {
    object.insert(QStringLiteral("slot"), Text(*report.slot));
    object.insert(QStringLiteral("started"), QString::fromStdString(UtcTimeText(report.started)));
  }
  if (!report.ok) {
    object.insert(QStringLiteral("failed_step"), Text(report.failedStep));
    object.insert(QStringLiteral("reason"), Text(report.reason));
  }
  // Compact output has no line breaks and those inside strings are escaped, so the only line feed
  // is the one added here.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace corvel
