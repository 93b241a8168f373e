#include "station_window/log_line.h"

#include <QDateTime>
#include <chrono>

#include "station_window/shift_counters.h"

namespace corvel {

std::string LogLine(const SessionRecord& record) {
  const TrackerReport& report = record.report;
  // The session's end in the station's local time.
  const auto end =
      std::chrono::time_point_cast<std::chrono::milliseconds>(report.started) + report.ms;
  const QString time = QDateTime::fromMSecsSinceEpoch(end.time_since_epoch().count())
                           .toLocalTime()
                           .toString(QStringLiteral("HH:mm:ss"));
  std::string line = time.toStdString() + "  " + report.slot.value_or(report.port) + "  " +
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
