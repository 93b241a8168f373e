// The provisioning command's words for people: progress lines, the summary, trace lines and the
// names of trace files. No password ever appears in any of them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "session/done_before.h"
#include "session/tracker_report.h"

namespace corvel {

// "/dev/ttyUSB0: apn ok (1 try, 24 ms)"
std::string StepLine(std::string_view port, const StepReport& step);
// "/dev/ttyUSB0: configured (13 steps, 412 ms)" or "/dev/ttyUSB0: failed at apn: no reply ..."
std::string TrackerLine(const TrackerReport& report);
// "/dev/ttyUSB0: configured (13 steps, 412 ms)", "/dev/ttyUSB0: skipped: IMEI ... has these
// settings already" or "/dev/ttyUSB0: failed at apn: no reply ..."
// "/dev/ttyUSB0: label printed", "/dev/ttyUSB0: label failed: the queue labels is stopped"
std::string LabelLine(std::string_view port, std::string_view outcome);
// "3 trackers: 2 configured, 1 failed"; skipped ones, when any: "3 trackers: 1 configured,
// 1 skipped, 1 failed"
std::string SummaryLine(std::size_t trackers, std::size_t configured, std::size_t skipped = 0);
// "/dev/ttyUSB0: these settings were given to this tracker before, 2026-12-15T09:12:44.031Z at
// bench-2 (slot 3); configuring it again"
std::string DoneBeforeLine(std::string_view port, std::chrono::system_clock::time_point started,
                           const std::string& station, const std::optional<std::string>& slot);
// A failed step's reason: "device ID 80571924603 was given to IMEI 490154203237518 on
// 2026-12-15T09:12:44.031Z at bench-2"
std::string DeviceIdOwnedReason(std::string_view deviceId, const DeviceIdOwner& owner);
// "/dev/ttyUSB0: device ID check skipped: the history did not answer within 300 ms"
std::string DeviceIdCheckSkippedLine(std::string_view port);
// "2026-12-15T09:12:44.031Z"
std::string UtcTimeText(std::chrono::system_clock::time_point at);

// "   0.412 -> AA 55 02 D2 01 D5", password bytes masked; dropped bytes are marked so.
std::string TraceLine(std::chrono::milliseconds at, bool toTracker,
                      std::span<const std::uint8_t> bytes, bool dropped);

// A file name for a port's trace that stays inside the trace folder whatever the port is called:
// "/dev/ttyUSB0" -> "dev_ttyUSB0.trace", "COM3" -> "COM3.trace".
std::string TraceFileName(std::string_view port);

}  // namespace corvel
