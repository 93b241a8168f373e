/*
 * Builds the log pane's lines for a finished session and for its label. Both begin with
 * LineStart's time, place and IMEI, so the two lines of one tracker can be matched by eye; they
 * differ in the moment they are given.
 */
#include "station_window/log_line.h"

#include <QDateTime>
#include <chrono>

#include "station_window/shift_counters.h"

namespace corvel {
namespace {

// "14:03:22  hub-3  356938035643809  ": the time in the station's local time.
std::string LineStart(const TrackerReport& report, std::chrono::system_clock::time_point at) {
  // Qt counts whole milliseconds since the epoch, so a finer system clock is cut to that first.
  const auto ms = std::chrono::time_point_cast<std::chrono::milliseconds>(at);
  const QString time = QDateTime::fromMSecsSinceEpoch(ms.time_since_epoch().count())
                           .toLocalTime()
                           .toString(QStringLiteral("HH:mm:ss"));
  // The slot's name comes first and the port stands in where there is none; a session that read no
  // IMEI still gets its column.
  return time.toStdString() + "  " + report.slot.value_or(report.port) + "  " +
         report.imei.value_or("no IMEI") + "  ";
}

}  // namespace

std::string LogLine(const SessionRecord& record) {
  const TrackerReport& report = record.report;
  // At the session's end.
  std::string line = LineStart(report, report.started + report.ms);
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

std::string LabelLogLine(const SessionRecord& record, const std::string& outcome,
                         std::chrono::system_clock::time_point at) {
  return LineStart(record.report, at) + "label " + outcome;
}

}  // namespace corvel
