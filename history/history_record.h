// One provisioning session as the history keeps it: a JSON object with exactly these keys, the
// same in the database, the journal and corvel-history's output.
//   id  started  ms  station  slot  port  imei  device_id  profile  fingerprint  result
//   failed_step  reason  steps  version
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <string>

#include "session/tracker_report.h"

namespace corvel {

using HistoryRecord = QJsonObject;

// The keys in their order (csv's columns, the database's columns).
const QStringList& HistoryRecordKeys();

struct RecordContext {
  std::string station;
  std::string profile;
  std::string fingerprint;
  std::optional<std::string> deviceId;  // when it was sent
  std::string version;
};

// A finished session's record, with a new unique id.
HistoryRecord MakeHistoryRecord(const TrackerReport& report, const RecordContext& context);

// "2026-12-15T13:17:10.123Z"
QString UtcText(std::chrono::system_clock::time_point at);
std::chrono::system_clock::time_point FromUtcText(const QString& text);

}  // namespace corvel
