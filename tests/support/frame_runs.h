// Frames as a tracker received them, with a frame written again back to back taken as one run
// with its count. How often a command goes out depends on timing (it is written again once
// RETRANSMIT_INTERVAL has passed without a reply taken, and a loaded machine answers late); which
// commands go out, in which order and with which bytes does not. A test compares the runs'
// frames exactly and bounds their counts.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/exchange_timing.h"

namespace corvel::testing {

// The most times one command can be written: the first, then every RETRANSMIT_INTERVAL before
// GIVE_UP_AFTER (34).
inline constexpr std::size_t MAX_TRIES =
    1 +
    static_cast<std::size_t>((GIVE_UP_AFTER - std::chrono::milliseconds(1)) / RETRANSMIT_INTERVAL);

struct FrameRun {
  std::string frame;
  std::size_t count = 1;

  bool operator==(const FrameRun&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FrameRun& run) {
  return out << run.frame << " x" << run.count;
}

inline std::vector<FrameRun> CollapseRepeats(const std::vector<std::string>& frames) {
  std::vector<FrameRun> runs;
  for (const std::string& frame : frames) {
    if (!runs.empty() && runs.back().frame == frame) {
      ++runs.back().count;
    } else {
      runs.push_back({frame, 1});
    }
  }
  return runs;
}

inline std::vector<std::string> RunFrames(const std::vector<FrameRun>& runs) {
  std::vector<std::string> frames;
  for (const FrameRun& run : runs) frames.push_back(run.frame);
  return frames;
}

// The commands in tracker-sim's printed lines ("-> AA 55 01 E0 E1"), as hex, in order.
inline std::vector<std::string> FramesReceived(const std::vector<std::string>& simLines) {
  std::vector<std::string> frames;
  for (const std::string& line : simLines) {
    if (line.rfind("-> ", 0) == 0) frames.push_back(line.substr(3));
  }
  return frames;
}

}  // namespace corvel::testing
