// One finished session as the window shows it in its log pane. The session's record itself
// (session/session_record.h) comes from the station; "Export report..." writes the run's
// records with the history's own writers (history/history_record.h), so a report opens in the
// same spreadsheet as `corvel-history --format csv`.
#pragma once

#include <chrono>
#include <string>

#include "session/session_record.h"

namespace corvel {

// The log pane's line: "14:03:22  hub-3  356938035643809  configured" (local time of the end),
// with the failed step and reason after a failure.
std::string LogLine(const SessionRecord& record);
// The tracker's label: "14:03:25  hub-3  356938035643809  label printed" or "... label failed:
// the queue labels is stopped" (local time `at`, when the outcome came in).
std::string LabelLogLine(const SessionRecord& record, const std::string& outcome,
                         std::chrono::system_clock::time_point at);

}  // namespace corvel
