/*
 * Drives one serial port through Read Info and the steps queued behind it, keeping in `report`
 * what became of them. The caller passes the time into each entry point, which stores it in `now`
 * for the callbacks of the exchange engine and its driver (Write, Answered, GaveUp) to use.
 * Success leaves through SendNextOrFinish or SkipAsDone, failure through Fail, and both meet in
 * Finish, after which later events are ignored. Start comes first; Proceed, SkipAsDone and
 * FailBeforeSending act only while the session is paused.
 */
#include "session/tracker_session.h"

#include <algorithm>
#include <utility>

#include "profile/settings_groups.h"
#include "serial/line_setup.h"
#include "text/number_text.h"

namespace corvel {
namespace {

constexpr std::size_t READ_INFO_STEP = 0;  // always the first

// The device ID group's step, as the groups table names it.
std::string_view DeviceIdStep() {
  return RowOf(SettingsGroup::DeviceId).stepName;
}

std::string NoReplyReason() {
  return "no reply within " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(GIVE_UP_AFTER).count()) +
         " s";
}

}  // namespace

const ProfileStep* FindDeviceIdStep(std::span<const ProfileStep> steps) {
  const std::string_view name = DeviceIdStep();
  for (const ProfileStep& step : steps) {
    // The name alone is not enough: SentDeviceId() reads the ID out of the echo, so a step without
    // one must not match.
    if (step.name == name && step.awaitedCode == CMD_DEVICE_ID && step.echo) return &step;
  }
  return nullptr;
}

TrackerSession::TrackerSession(std::string portName, SerialPort& port,
                               std::vector<ProfileStep> planned, DeviceIdLookup deviceIdFor)
    : portName(std::move(portName)), port(port), deviceIdFor(std::move(deviceIdFor)) {
  steps.push_back(ReadInfoStep());
  steps.insert(steps.end(), std::make_move_iterator(planned.begin()),
               std::make_move_iterator(planned.end()));
  report.port = this->portName;
  driver.onReceived = [this](const AssembledItem& item) {
    if (onTrace) onTrace(now, false, item.bytes, item.dropped);
  };
}

void TrackerSession::Start(Instant at) {
  now = at;
  startedAt = at;
  const OpenResult opened = port.Open(portName);
  if (!opened.Ok()) {
    // No step is ended here, so report.steps stays empty, which NeverOpened() needs to tell this
    // from a step that failed.
    Fail(std::string(OPEN_STEP), opened.detail.empty() ? "cannot open the port" : opened.detail);
    return;
  }
  if (!PrepareLine(port)) {
    Fail(std::string(OPEN_STEP), "the port refused the line settings (9600 baud, 8N1)");
    return;
  }
  SendStep(0);
}

void TrackerSession::BytesArrived(Instant at) {
  if (finished) return;
  now = at;
  driver.BytesArrived();
  if (std::exchange(stepAnswered, false)) NextStep();
}

void TrackerSession::TimeReached(Instant at) {
  if (finished) return;
  now = at;
  driver.TimeReached(at);
}

void TrackerSession::LineLost(Instant at) {
  Abort(at, std::string(LINE_LOST));
}

void TrackerSession::Abort(Instant at, std::string reason) {
  if (finished) return;
  now = at;
  engine.Abandon();
  if (paused) {
    // Read Info has ended well; the step that was to come is the one cut short.
    paused = false;
    // The pause comes only after Read Info, so `current` is 0 and the failure names steps[1]. When
    // Read Info is the only step, 0 + 1 is clamped to 0 and Read Info itself is named.
    const std::size_t next = std::min(current + 1, steps.size() - 1);
    Fail(std::string(steps[next].name), std::move(reason));
    return;
  }
  EndStep(false);
  Fail(std::string(steps[current].name), std::move(reason));
}

void TrackerSession::Proceed(Instant at) {
  if (finished || !paused) return;
  now = at;
  paused = false;
  SendNextOrFinish();
}

void TrackerSession::SkipAsDone(Instant at) {
  if (finished || !paused) return;
  now = at;
  paused = false;
  report.ok = true;
  report.skipped = true;
  Finish();
}

void TrackerSession::FailBeforeSending(Instant at, std::string step, std::string reason) {
  if (finished || !paused) return;
  now = at;
  paused = false;
  Fail(std::move(step), std::move(reason));
}

std::optional<TrackerSession::Instant> TrackerSession::NextDeadline() const {
  if (finished) return std::nullopt;
  return driver.NextDeadline();
}

void TrackerSession::SendStep(std::size_t index) {
  // Set before Send(), because Write() counts into `tries` and, when the line is gone, ends the
  // step with these values.
  current = index;
  tries = 0;
  stepStartedAt = now;
  driver.Send(steps[index].frame, now);
}

void TrackerSession::EndStep(bool ok) {
  StepReport step{std::string(steps[current].name), ok, tries, now - stepStartedAt};
  report.steps.push_back(step);
  if (onStepFinished) onStepFinished(step);
}

void TrackerSession::Fail(std::string step, std::string reason) {
  if (finished) return;
  report.ok = false;
  report.failedStep = std::move(step);
  report.reason = std::move(reason);
  Finish();
}

void TrackerSession::Finish() {
  finished = true;
  report.ms = now - startedAt;
  engine.Abandon();
  ReleaseLine(port);
}

void TrackerSession::Write(std::span<const std::uint8_t> bytes) {
  // Counted before the write is tried, so a frame that finds the line gone still counts; a first
  // frame and two retransmissions make 3.
  ++tries;
  if (onTrace) onTrace(now, true, bytes, false);
  // A failed write on a port still open is left to the retransmission.
  if (WriteToLine(port, bytes) == WriteOutcome::LineGone) LineLost(now);
}

std::size_t TrackerSession::Read(std::span<std::uint8_t> out) {
  return port.IsOpen() ? port.Read(out) : 0;
}

void TrackerSession::ImeiReported(std::string_view imei) {
  // Any other length or a non-digit leaves the IMEI unset, and with a lookup set
  // InsertMappedDeviceId() then fails the run.
  if (IsDigits(imei, IMEI_LENGTH)) report.imei = std::string(imei);
}

void TrackerSession::Answered(const Answer&) {
  EndStep(true);
  stepAnswered = true;
}

void TrackerSession::NextStep() {
  // The mapped step goes in before `next` is taken below: the insertion can move the vector's
  // storage, and onIdentified has to see that step among those to come.
  if (current == READ_INFO_STEP && deviceIdFor && !InsertMappedDeviceId()) return;
  if (current == READ_INFO_STEP && onIdentified) {
    // Raised before the call, so the callback may answer at once; returning straight after it
    // keeps the next step from being sent twice.
    paused = true;
    onIdentified(report.imei, std::span<const ProfileStep>(steps).subspan(current + 1));
    return;
  }
  SendNextOrFinish();
}

void TrackerSession::SendNextOrFinish() {
  if (current + 1 < steps.size()) {
    SendStep(current + 1);
    return;
  }
  report.ok = true;
  Finish();
}

bool TrackerSession::InsertMappedDeviceId() {
  if (!report.imei) {
    Fail(std::string(DeviceIdStep()), "the tracker reported no IMEI");
    return false;
  }
  const auto deviceId = deviceIdFor(*report.imei);
  if (!deviceId) {
    Fail(std::string(DeviceIdStep()), "no device ID for IMEI " + *report.imei);
    return false;
  }
  EchoValues echo;
  echo.deviceId = *deviceId;
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(current) + 1,
               ProfileStep{DeviceIdStep(), *EncodeDeviceId(*deviceId), CMD_DEVICE_ID, echo});
  return true;
}

// Goes by the steps already ended in the report, so one still waiting for its reply does not count
// yet, and one refused through FailBeforeSending() leaves no entry to find. The value itself comes
// from the planned step's echo.
std::optional<std::string> TrackerSession::SentDeviceId() const {
  const std::string_view name = DeviceIdStep();
  const bool sent = std::any_of(report.steps.begin(), report.steps.end(),
                                [name](const StepReport& step) { return step.step == name; });
  if (!sent) return std::nullopt;
  const ProfileStep* step = FindDeviceIdStep(steps);
  return step ? std::optional(step->echo->deviceId) : std::nullopt;
}

void TrackerSession::GaveUp() {
  EndStep(false);
  Fail(std::string(steps[current].name), NoReplyReason());
}

EchoValues TrackerSession::Echo() const {
  return steps[current].echo.value_or(EchoValues{});
}

}  // namespace corvel
