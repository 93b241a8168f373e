// The frames a tracker received, a frame repeated back to back counted as one run: the helper the
// end-to-end tests compare tracker-sim's record by.
#include "tests/support/frame_runs.h"

#include <gtest/gtest.h>

namespace corvel::testing {
namespace {

TEST(FrameRuns, RepeatsBackToBackAreOneRunAndAnythingElseStaysApart) {
  const struct {
    const char* name;
    std::vector<std::string> frames;
    std::vector<FrameRun> runs;
  } cases[] = {
      {"nothing", {}, {}},
      {"one frame", {"A"}, {{"A", 1}}},
      {"each once", {"A", "B", "C"}, {{"A", 1}, {"B", 1}, {"C", 1}}},
      {"the first written again", {"A", "A", "B"}, {{"A", 2}, {"B", 1}}},
      {"the last written again", {"A", "B", "B", "B"}, {{"A", 1}, {"B", 3}}},
      // Sent again after another command: not a retransmission, a second command.
      {"a frame coming back later", {"A", "B", "A"}, {{"A", 1}, {"B", 1}, {"A", 1}}},
      // One byte apart is another frame.
      {"nearly the same bytes",
       {"AA 55 01 E0 E1", "AA 55 01 E0 E2"},
       {{"AA 55 01 E0 E1", 1}, {"AA 55 01 E0 E2", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CollapseRepeats(c.frames), c.runs);
    std::vector<std::string> distinct;
    for (const FrameRun& run : c.runs) distinct.push_back(run.frame);
    EXPECT_EQ(RunFrames(CollapseRepeats(c.frames)), distinct);
  }
}

TEST(FrameRuns, OnlyTheCommandsTrackerSimPrintedAreFrames) {
  const std::vector<std::string> lines = {
      "PORT /dev/pts/3",      "-> AA 55 01 E0 E1",    "<- (nothing) [silence]",
      "-> AA 55 01 E0 E1",    "<- 55 AA 02 E0 31 13", "settings: dns=x",
      "-> (dropped 3 bytes)", "-> AA 55 02 D2 01 D5", "HANGUP",
  };
  EXPECT_EQ(FramesReceived(lines),
            (std::vector<std::string>{"AA 55 01 E0 E1", "AA 55 01 E0 E1", "(dropped 3 bytes)",
                                      "AA 55 02 D2 01 D5"}));
}

}  // namespace
}  // namespace corvel::testing
