// One finished session as the window keeps it for its log pane and "Export report...": the
// station's report plus what the history's record holds beside it. The exported keys are the
// history's, so a report opens in the same spreadsheet as `corvel-history --format csv`.
#pragma once

#include <QByteArray>
#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "session/tracker_report.h"
#include "station_window/shift_counters.h"

namespace corvel {

struct SessionRecord {
  std::string id;  // unique
  TrackerReport report;
  std::string station;
  std::string profile;      // the profile's file name
  std::string fingerprint;  // empty without a history to key it
  std::optional<std::string> deviceId;
};

// The keys of a record, in their order.
inline constexpr std::array<const char*, 15> RECORD_KEYS = {
    "id",      "started",     "ms",     "station",     "slot",   "port",  "imei",   "device_id",
    "profile", "fingerprint", "result", "failed_step", "reason", "steps", "version"};

// "ok", "failed" or "skipped"
std::string ResultWord(const TrackerReport& report);

// One object per record, one record a line.
QByteArray RecordsAsJsonLines(std::span<const SessionRecord> records);
// A header line of the keys, then one line per record; `steps` as JSON text in one column.
QByteArray RecordsAsCsv(std::span<const SessionRecord> records);

// The log pane's line: "14:03:22  hub-3  356938035643809  configured" (local time of the end),
// with the failed step and reason after a failure.
std::string LogLine(const SessionRecord& record);

}  // namespace corvel
