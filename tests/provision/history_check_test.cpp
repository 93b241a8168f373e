// The paused session and the history's two questions: whether the device ID about to be sent is
// another tracker's, and whether this tracker was done before. Each answer given at once, late,
// never, or after the session was ended, on a virtual clock against the emulator's tracker.
#include "session/history_check.h"

#include <gtest/gtest.h>

#include "protocol/commands.h"
#include "tests/support/asked_history.h"
#include "tools/tracker-sim/sim_serial_port.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;
using testing::AskedHistory;
using Answers = AskedHistory::Answers;

constexpr std::string_view DEVICE_ID = "80571924603";
constexpr std::string_view OTHER_IMEI = "490154203237518";

std::vector<ProfileStep> Planned(bool withDeviceId) {
  Profile profile;
  if (withDeviceId) profile.deviceId = std::string(DEVICE_ID);
  profile.apn = "internet";
  return *StepsFor(profile);
}

DeviceIdOwner OwnerWith(std::string_view imei) {
  using namespace std::chrono;
  return {std::string(imei), sys_days{2026y / 12 / 15} + 9h + 12min + 44s + 31ms, "bench-2"};
}

// One tracker on the virtual clock, its session paused after Read Info for the check.
struct Checked {
  Checked(AskedHistory& history, std::vector<ProfileStep> steps)
      : session("/dev/ttyUSB7", port, std::move(steps)),
        check(history, session, [this] { return t; }) {
    session.onIdentified = [this](const std::optional<std::string>& imei,
                                  std::span<const ProfileStep> next) {
      askedAt = t;
      check.Ask(imei, "fingerprint", next);
    };
    session.onTrace = [this](TrackerSession::Instant at, bool toTracker,
                             std::span<const std::uint8_t>, bool) {
      if (toTracker && ++framesWritten == 2) secondFrameAt = at;
    };
    check.onDeviceIdCheckSkipped = [this] { ++skippedLines; };
    check.onDoneBefore = [this](const DoneBefore&) { ++doneBeforeLines; };
  }

  // One millisecond as the front end's event loop sees it.
  void Tick() {
    t += 1ms;
    port.Advance(1ms);
    if (port.BytesWaiting() != 0) session.BytesArrived(t);
    if (const auto due = session.NextDeadline(); due && *due <= t) session.TimeReached(t);
    if (const auto due = check.NextDeadline(); due && *due <= t) check.TimeReached(t);
  }

  // The codes of the frames the tracker received.
  std::vector<std::uint8_t> Received() const {
    std::vector<std::uint8_t> codes;
    for (const sim::FrameRecord& record : device.Records()) {
      if (record.direction == sim::Direction::ToDevice) codes.push_back(record.code);
    }
    return codes;
  }

  sim::TrackerDevice device;
  sim::SimSerialPort port{device};
  TrackerSession session;
  HistoryCheck check;
  TrackerSession::Instant t{};
  std::optional<TrackerSession::Instant> askedAt;
  std::size_t framesWritten = 0;
  std::optional<TrackerSession::Instant> secondFrameAt;
  std::size_t skippedLines = 0;
  std::size_t doneBeforeLines = 0;
};

enum class Then { ReleaseDone, ReleaseOwner, Abort };

struct Event {
  std::chrono::milliseconds after;  // since the questions were asked
  Then what;
};

struct CheckCase {
  const char* name;
  bool skipDone;
  bool guards;
  bool deviceIdStep;
  std::optional<std::string_view> ownerImei;  // whose `ok` record has the device ID
  bool doneBefore;
  Answers done;
  Answers owner;
  std::vector<Event> events;
  std::string result;  // ok, skipped, failed
  std::string reason;
  bool ownerAsked;
  std::size_t skippedLines;
  std::size_t doneBeforeLines;
  std::optional<std::chrono::milliseconds> goesOnAfter;  // the device ID sent, since asked
};

const std::string OWNED =
    "device ID 80571924603 was given to IMEI 490154203237518 on 2026-12-15T09:12:44.031Z at "
    "bench-2";

TEST(HistoryCheck, TheAnswersAndWhatTheSessionDoes) {
  const auto AtOnce = Answers::AtOnce;
  const auto Held = Answers::Held;
  const auto Other = std::optional(OTHER_IMEI);
  const auto Itself = std::optional(sim::DEFAULT_IMEI);
  // name; --skip-done, guarding, a device ID step, the ID's owner, done before, how each question
  // is answered, what follows the asking; result, reason, ID asked about, "check skipped" lines,
  // done-before lines, when the ID went out
  // clang-format off
  const std::vector<CheckCase> cases = {
      {"given to another IMEI", false, true, true, Other, false, AtOnce, AtOnce, {},
       "failed", OWNED, true, 0, 0, {}},
      {"given to nobody", false, true, true, {}, false, AtOnce, AtOnce, {},
       "ok", "", true, 0, 0, 0ms},
      {"given to this same IMEI before", false, true, true, Itself, false, AtOnce, AtOnce, {},
       "ok", "", true, 0, 0, 0ms},
      {"one ID for every tracker (--same-device-id)", false, false, true, Other, false, AtOnce,
       AtOnce, {}, "ok", "", false, 0, 0, 0ms},
      {"no device ID step", false, true, false, Other, false, AtOnce, AtOnce, {},
       "ok", "", false, 0, 0, {}},
      {"done before without --skip-done: a line, configured again", false, true, true, {}, true,
       AtOnce, AtOnce, {}, "ok", "", true, 0, 1, 0ms},
      {"done before, then the owner, without --skip-done: no line", false, true, true, Other,
       true, AtOnce, Held, {{10ms, Then::ReleaseOwner}}, "failed", OWNED, true, 0, 0, {}},
      {"the owner clear first, then done before, without --skip-done", false, true, true, {},
       true, Held, AtOnce, {{10ms, Then::ReleaseDone}}, "ok", "", true, 0, 1, 0ms},
      {"no answer in time, then a late owner", false, true, true, Other, false, AtOnce, Held,
       {{301ms, Then::ReleaseOwner}}, "ok", "", true, 1, 0, 300ms},
      {"ended from outside while asking", false, true, true, Other, false, Held, Held,
       {{50ms, Then::Abort}, {100ms, Then::ReleaseOwner}, {120ms, Then::ReleaseDone}},
       "failed", "interrupted", true, 0, 0, {}},
      {"--skip-done: done before, then the owner", true, true, true, Other, true, Held, Held,
       {{10ms, Then::ReleaseDone}, {20ms, Then::ReleaseOwner}}, "failed", OWNED, true, 0, 0, {}},
      {"--skip-done: the owner first, the done-before answer never", true, true, true, Other,
       false, Held, AtOnce, {}, "failed", OWNED, true, 0, 0, {}},
      {"--skip-done: done before, nobody else has the ID", true, true, true, {}, true, AtOnce,
       AtOnce, {}, "skipped", "", true, 0, 0, {}},
      {"--skip-done: not done, no owner answer: on when the wait ends", true, true, true, Other,
       false, Held, Held, {{100ms, Then::ReleaseDone}}, "ok", "", true, 1, 0, 300ms},
      {"--skip-done: the wait ends first, then the done-before answer", true, true, true, Other,
       false, Held, Held, {{500ms, Then::ReleaseDone}}, "ok", "", true, 1, 0, 500ms},
  };
  // clang-format on
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    AskedHistory history;
    history.skipDone = c.skipDone;
    history.guards = c.guards;
    if (c.ownerImei) history.owner = OwnerWith(*c.ownerImei);
    if (c.doneBefore) history.done = DoneBefore{{}, "bench-1", {}};
    history.doneAnswers = c.done;
    history.ownerAnswers = c.owner;
    Checked run(history, Planned(c.deviceIdStep));

    run.session.Start(0ms);
    while (!run.askedAt && run.t < 5s) run.Tick();
    ASSERT_TRUE(run.askedAt);
    // Both questions went out together, before any answer.
    ASSERT_EQ(history.doneAsked.size(), 1u);
    ASSERT_EQ(history.ownerAsked.size(), c.ownerAsked ? 1u : 0u);
    if (c.ownerAsked) {
      EXPECT_EQ(history.ownerAsked[0].imei, sim::DEFAULT_IMEI);
      EXPECT_EQ(history.ownerAsked[0].value, DEVICE_ID);
    }
    for (const Event& event : c.events) {
      while (run.t < *run.askedAt + event.after) run.Tick();
      switch (event.what) {
        case Then::ReleaseDone:
          history.ReleaseDone();
          break;
        case Then::ReleaseOwner:
          history.ReleaseOwner();
          break;
        case Then::Abort:
          run.session.Abort(run.t, "interrupted");
          run.check.Forget();
          break;
      }
    }
    // Long past the wait: nothing more is said or sent.
    const auto until = run.t + 2s;
    while (run.t < until) run.Tick();

    ASSERT_TRUE(run.session.Finished());
    const TrackerReport& report = run.session.Report();
    EXPECT_EQ(ResultWord(report), c.result);
    EXPECT_EQ(report.reason, c.reason);
    EXPECT_EQ(run.skippedLines, c.skippedLines);
    EXPECT_EQ(run.doneBeforeLines, c.doneBeforeLines);
    if (c.result == "ok") {
      EXPECT_EQ(run.Received().size(), c.deviceIdStep ? 3u : 2u);
      if (c.deviceIdStep) {
        EXPECT_EQ(run.session.SentDeviceId(), DEVICE_ID);
      }
    } else {
      EXPECT_EQ(run.Received(), std::vector<std::uint8_t>{CMD_READ_INFO}) << "sent after Read Info";
      EXPECT_EQ(run.session.SentDeviceId(), std::nullopt);
      EXPECT_EQ(report.steps.size(), 1u);
    }
    if (c.result == "failed") {
      EXPECT_EQ(report.failedStep, "device_id");
    }
    if (c.goesOnAfter) {
      ASSERT_TRUE(run.secondFrameAt);
      EXPECT_EQ(*run.secondFrameAt - *run.askedAt, *c.goesOnAfter);
    }
  }
}

}  // namespace
}  // namespace corvel
