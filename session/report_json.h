// A tracker's report as one line of JSON (JSON Lines), written with Qt's JSON classes:
//   {"port":"/dev/ttyUSB0","imei":"356938035643809","result":"ok","steps":[{"step":"read_info",
//    "result":"ok","tries":1,"ms":12}, ...],"ms":412,"label":"printed"}
// "result" is "ok", "failed" or "skipped" (it had these settings already: only Read Info sent).
// In a station it adds "slot" and "started" (UTC). A failed tracker adds "failed_step" and
// "reason"; "imei" is null when none was reported. "label" is the label's outcome ("printed",
// "written", "failed: <reason>"), null when labels are off and for a tracker that gets none
// (skipped or failed).
#pragma once

#include <QByteArray>
#include <chrono>
#include <optional>
#include <string>

#include "session/tracker_report.h"

namespace corvel {

// The object's compact JSON and a line feed.
QByteArray ReportLine(const TrackerReport& report, const std::optional<std::string>& label);

}  // namespace corvel
