// The session's pause after Read Info, where the front end asks the history whether this
// tracker already has these settings: going on, ending as skipped, and the line lost while it
// waits. Driven on a virtual clock against the emulator's tracker.
#include <gtest/gtest.h>

#include "session/tracker_session.h"
#include "tools/tracker-sim/sim_serial_port.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;

enum class Answer { Proceed, SkipAsDone, LineLostFirst };

struct PauseCase {
  const char* name;
  Answer answer;
  bool ok;
  bool skipped;
  std::size_t stepsReported;
  std::string failedStep;
};

TEST(TrackerSessionPause, TheAnswerAfterReadInfo) {
  Profile profile;
  profile.deviceId = "80571924603";
  profile.apn = "internet";
  const std::vector<ProfileStep> planned = *StepsFor(profile);  // device_id, apn
  const std::vector<PauseCase> cases = {
      {"proceed", Answer::Proceed, true, false, 3, ""},
      {"skip as done", Answer::SkipAsDone, true, true, 1, ""},
      {"line lost while waiting", Answer::LineLostFirst, false, false, 1, "device_id"},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::TrackerDevice device;
    sim::SimSerialPort port{device};
    TrackerSession session("/dev/ttyUSB7", port, planned);
    std::optional<std::string> identifiedImei;
    std::size_t stepsAfter = 0;
    bool paused = false;
    session.onIdentified = [&](const std::optional<std::string>& imei,
                               std::span<const ProfileStep> next) {
      identifiedImei = imei;
      stepsAfter = next.size();
      paused = true;
    };
    std::size_t framesWritten = 0;
    session.onTrace = [&](TrackerSession::Instant, bool toTracker, std::span<const std::uint8_t>,
                          bool) { framesWritten += toTracker ? 1 : 0; };

    session.Start(0ms);
    auto t = 0ms;
    const auto step = [&] {
      t += 1ms;
      port.Advance(1ms);
      if (port.BytesWaiting() != 0) session.BytesArrived(t);
      if (const auto due = session.NextDeadline(); due && *due <= t) session.TimeReached(t);
    };
    while (!paused && !session.Finished() && t < 5s) step();
    ASSERT_TRUE(paused);
    EXPECT_TRUE(identifiedImei.has_value());
    EXPECT_EQ(stepsAfter, 2u);
    // Waiting for the answer: nothing due, nothing sent.
    for (int i = 0; i < 2000; ++i) step();
    EXPECT_FALSE(session.Finished());
    EXPECT_EQ(framesWritten, 1u);

    switch (c.answer) {
      case Answer::Proceed:
        session.Proceed(t);
        break;
      case Answer::SkipAsDone:
        session.SkipAsDone(t);
        break;
      case Answer::LineLostFirst:
        session.LineLost(t);
        session.Proceed(t);  // the answer that comes too late changes nothing
        break;
    }
    while (!session.Finished() && t < 60s) step();
    const TrackerReport& report = session.Report();
    EXPECT_EQ(report.ok, c.ok);
    EXPECT_EQ(report.skipped, c.skipped);
    EXPECT_EQ(report.steps.size(), c.stepsReported);
    EXPECT_EQ(report.failedStep, c.failedStep);
    EXPECT_EQ(framesWritten, c.answer == Answer::Proceed ? 3u : 1u);
  }
}

}  // namespace
}  // namespace corvel
