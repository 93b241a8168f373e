/*
 * Puts reports, times and raw frames into single lines of text. The functions keep no state and
 * add no line feed, so the caller ends the line. The small helpers at the top keep plurals and
 * units alike in all the sentences, and UtcTimeText gives the JSON report the same time format as
 * the lines for people.
 */
#include "session/progress_text.h"

#include <cstdio>

#include "protocol/frame_hex.h"
#include "session/history_check.h"

namespace corvel {
namespace {

// Only exactly 1 takes the singular: "1 try", but "0 tries" and "2 tries".
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Ms(std::chrono::milliseconds ms) {
  return std::to_string(ms.count()) + " ms";
}

// The ranges are written out instead of using isalnum, whose answer depends on the locale and
// which is undefined for negative char values.
bool FileNameSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

}  // namespace

std::string StepLine(std::string_view port, const StepReport& step) {
  return std::string(port) + ": " + step.step + (step.ok ? " ok (" : " failed (") +
         Count(step.tries, "try", "tries") + ", " + Ms(step.ms) + ")";
}

// A skipped tracker is also ok, so it has to be tested first or it would read as configured.
std::string TrackerLine(const TrackerReport& report) {
  if (report.ok && report.skipped) {
    return report.port + ": skipped: IMEI " + report.imei.value_or("") +
           " has these settings already (" + Ms(report.ms) + ")";
  }
  if (report.ok) {
    return report.port + ": configured (" + Count(report.steps.size(), "step", "steps") + ", " +
           Ms(report.ms) + ")";
  }
  return report.port + ": failed at " + report.failedStep + ": " + report.reason;
}

std::string LabelLine(std::string_view port, std::string_view outcome) {
  return std::string(port) + ": label " + std::string(outcome);
}

// The failed are what remains: 3 trackers, 1 configured and 1 skipped leave 1. Configured and
// skipped together must not exceed the trackers, as the unsigned difference would wrap round.
std::string SummaryLine(std::size_t trackers, std::size_t configured, std::size_t skipped) {
  return Count(trackers, "tracker", "trackers") + ": " + std::to_string(configured) +
         " configured, " + (skipped > 0 ? std::to_string(skipped) + " skipped, " : "") +
         std::to_string(trackers - configured - skipped) + " failed";
}

std::string DoneBeforeLine(std::string_view port, std::chrono::system_clock::time_point started,
                           const std::string& station, const std::optional<std::string>& slot) {
  return std::string(port) + ": these settings were given to this tracker before, " +
         UtcTimeText(started) + " at " + station + (slot ? " (slot " + *slot + ")" : "") +
         "; configuring it again";
}

std::string DeviceIdOwnedReason(std::string_view deviceId, const DeviceIdOwner& owner) {
  return "device ID " + std::string(deviceId) + " was given to IMEI " + owner.imei + " on " +
         UtcTimeText(owner.started) + " at " + owner.station;
}

std::string DeviceIdCheckSkippedLine(std::string_view port) {
  return std::string(port) + ": device ID check skipped: the history did not answer within " +
         Ms(DEVICE_ID_CHECK_WAIT);
}

std::string UtcTimeText(std::chrono::system_clock::time_point at) {
  // The calendar of <chrono>: no gmtime_r, which Windows lacks, and times before 1970 come out
  // right too.
  using namespace std::chrono;
  // floor rounds towards the past, where a plain cast rounds towards zero. One millisecond before
  // 1970 falls on day -1, and the rest is 86399999 ms: 1969-12-31T23:59:59.999Z. The time of day
  // is therefore never negative.
  const auto ms = floor<milliseconds>(at);
  const auto day = floor<days>(ms);
  const year_month_day date{day};
  const hh_mm_ss time{ms - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()),
                int(time.subseconds().count()));
  return text;
}

std::string TraceLine(std::chrono::milliseconds at, bool toTracker,
                      std::span<const std::uint8_t> bytes, bool dropped) {
  char time[32];
  // Milliseconds are split into seconds and a three-digit rest: 12345 becomes "12.345", with the
  // seconds padded to eight places so that the arrows line up.
  std::snprintf(time, sizeof time, "%8lld.%03lld", static_cast<long long>(at.count() / 1000),
                static_cast<long long>(at.count() % 1000));
  std::string line = std::string(time) + (toTracker ? " -> " : " <- ") + FrameHex(bytes);
  if (dropped) line += " (dropped)";
  return line;
}

// Works byte by byte, so a non-ASCII letter in UTF-8 becomes several underscores. "/dev/ttyUSB0"
// turns into "_dev_ttyUSB0" and then loses its leading underscore; a name with nothing but dots
// and underscores left, such as "..", becomes "port.trace".
std::string TraceFileName(std::string_view port) {
  std::string name;
  for (char c : port) name += FileNameSafe(c) ? c : '_';
  // No leading separators or dots: "/dev/x" is "dev_x", and ".." can never be the whole name.
  const auto first = name.find_first_not_of("_.");
  name = first == std::string::npos ? "port" : name.substr(first);
  return name + ".trace";
}

}  // namespace corvel
