/*
 * Joins a session's report, the run's stamp and the given fingerprint and device ID into one
 * record, leaving `link` unset until the record is journalled.
 */
#include "session/session_record.h"

#include <QUuid>
#include <chrono>

#include "corvel/build_settings.h"

namespace corvel {

SessionRecord MakeSessionRecord(TrackerReport report, const RecordStamp& stamp,
                                std::string fingerprint, std::optional<std::string> deviceId) {
  // A zero count is the default of `started`, so it means no start was set; this has to come
  // before the report is moved away below.
  if (report.started.time_since_epoch().count() == 0) {
    report.started = std::chrono::system_clock::now() - report.ms;
  }
  SessionRecord record;
  record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  record.report = std::move(report);
  record.station = stamp.station;
  record.profile = stamp.profile;
  record.operatorName = stamp.operatorName;
  record.fingerprint = std::move(fingerprint);
  record.deviceId = std::move(deviceId);
  record.version = std::string(build_settings::VERSION);
  return record;
}

}  // namespace corvel
