/*
 * Words the progress, summary and trace lines, and derives UTC stamps and trace file names. The
 * functions keep no state and only return text without a line break, so writing it out and ending
 * the line are the caller's part.
 */
#include "provision/progress_text.h"

#include <cstdio>
#include <ctime>

#include "protocol/frame_hex.h"

namespace corvel {
namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  // Only exactly one takes the singular: "1 try", but "0 tries" and "2 tries".
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Ms(std::chrono::milliseconds ms) {
  return std::to_string(ms.count()) + " ms";
}

bool FileNameSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

}  // namespace

std::string StepLine(std::string_view port, const StepReport& step) {
  return std::string(port) + ": " + step.step + (step.ok ? " ok (" : " failed (") +
         Count(step.tries, "try", "tries") + ", " + Ms(step.ms) + ")";
}

std::string TrackerLine(const TrackerReport& report) {
  // Skipped counts only together with ok; a report that is not ok reads as failed whatever its
  // skipped flag says.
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

std::string SummaryLine(std::size_t trackers, std::size_t configured, std::size_t skipped) {
  // Failures are what is left over: 10 trackers with 7 configured and 2 skipped give 1 failed. The
  // counts are unsigned, so configured and skipped together must not exceed trackers. The skipped
  // part is left out when it is zero.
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

std::string UtcTimeText(std::chrono::system_clock::time_point at) {
  // Whole seconds go through the calendar and the remainder is printed apart: 1500 ms after the
  // epoch is second 1 and ".500". The calendar's years count from 1900 and its months from 0,
  // hence the additions below.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms.count() % 1000));
  return text;
}

std::string TraceLine(std::chrono::milliseconds at, bool toTracker,
                      std::span<const std::uint8_t> bytes, bool dropped) {
  char time[32];
  // The width of 8 keeps the arrows in one column: 12345 ms prints as "12.345" with six spaces
  // before it.
  std::snprintf(time, sizeof time, "%8lld.%03lld", static_cast<long long>(at.count() / 1000),
                static_cast<long long>(at.count() % 1000));
  std::string line = std::string(time) + (toTracker ? " -> " : " <- ") + FrameHex(bytes);
  if (dropped) line += " (dropped)";
  return line;
}

std::string TraceFileName(std::string_view port) {
  std::string name;
  // Separators and other unusual characters become '_', so the result is one file name and not a
  // path.
  for (char c : port) name += FileNameSafe(c) ? c : '_';
  // No leading separators or dots: "/dev/x" is "dev_x", and ".." can never be the whole name.
  const auto first = name.find_first_not_of("_.");
  // A name with nothing else in it, such as "..", becomes "port.trace"; "/dev/ttyUSB0" becomes
  // "dev_ttyUSB0.trace".
  name = first == std::string::npos ? "port" : name.substr(first);
  return name + ".trace";
}

}  // namespace corvel
