#include "station_window/log_line.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "station_window/shift_counters.h"

namespace corvel {

std::string LogLine(const SessionRecord& record) {
  const TrackerReport& report = record.report;
  const std::time_t end = std::chrono::system_clock::to_time_t(report.started + report.ms);
  std::tm local{};
  localtime_r(&end, &local);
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
