// What a run asks of the labels: one for each tracker it configured, made off the ports' thread
// (label/ makes them: the page, its barcodes, a PDF file or a print queue). The run never waits
// for one; only the tracker's report line does, for a moment (LABEL_WAIT).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace corvel {

// What a label shows, and nothing else: no setting of the profile, no password.
struct LabelFacts {
  std::string imei;  // 15 digits
  std::optional<std::string>
      deviceId;         // the device ID sent; none: the QR code holds the IMEI alone
  std::string profile;  // the profile's file name
  std::chrono::system_clock::time_point configured;  // its date (UTC) is on the label
  std::string station;
};

// How long a report line waits for its tracker's label after the session ended, at most; then
// the label's outcome is LABEL_TIMED_OUT.
inline constexpr std::chrono::seconds LABEL_WAIT{5};
inline constexpr std::string_view LABEL_TIMED_OUT = "failed: timed out";

class TrackerLabels {
 public:
  virtual ~TrackerLabels() = default;

  // Makes the label of one configured tracker; `done` runs later, on the caller's thread, with
  // the outcome: "printed" (the queue took the job), "written" (the PDF is in the folder) or
  // "failed: <reason>".
  virtual void Make(const LabelFacts& facts,
                    std::function<void(const std::string& outcome)> done) = 0;
};

}  // namespace corvel
