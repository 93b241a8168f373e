/*
 * Asks the history up to two questions about an identified tracker and turns the answers into one
 * call on the paused session: fail, skip or proceed. Answers and the time-out each clear their
 * awaited flag and then go through Decide, which acts at most once. Forget sets the same flags so
 * that later answers and time-outs do nothing.
 */
#include "session/history_check.h"

#include <utility>

#include "session/progress_text.h"

namespace corvel {

HistoryCheck::HistoryCheck(SessionHistory& history, TrackerSession& session,
                           std::function<Instant()> clock)
    : history(history), session(session), clock(std::move(clock)) {}

void HistoryCheck::Ask(const std::optional<std::string>& imei, const std::string& fingerprint,
                       std::span<const ProfileStep> next) {
  gated = history.SkipDone();
  const ProfileStep* step = FindDeviceIdStep(next);
  if (step) {
    deviceIdStep = std::string(step->name);
    deviceId = step->echo->deviceId;
  }
  // Both marked awaited before either is asked: a history may answer within the call.
  doneAwaited = imei.has_value();
  ownerAwaited = imei && step && history.GuardsDeviceIds();
  if (ownerAwaited) ownerDue = clock() + DEVICE_ID_CHECK_WAIT;
  asking = true;
  const std::weak_ptr<HistoryCheck*> alive = self;
  if (doneAwaited) {
    history.LookUpDone(*imei, fingerprint, [alive](std::optional<DoneBefore> answer) {
      if (const auto check = alive.lock()) (*check)->DoneAnswered(std::move(answer));
    });
  }
  if (ownerAwaited) {
    history.LookUpDeviceId(*imei, deviceId, [alive](std::optional<DeviceIdOwner> answer) {
      if (const auto check = alive.lock()) (*check)->OwnerAnswered(std::move(answer));
    });
  }
  asking = false;
  // Lets the session go on when nothing is awaited; if an answer within the calls above has
  // already decided, this does nothing.
  Decide();
}

std::optional<HistoryCheck::Instant> HistoryCheck::NextDeadline() const {
  if (!ownerAwaited || session.Finished()) return std::nullopt;
  return ownerDue;
}

void HistoryCheck::TimeReached(Instant now) {
  if (!ownerAwaited || now < ownerDue) return;
  // Cleared before Decide, so the question counts as answered with no owner and a late answer is
  // dropped. With --skip-done the done-before answer may still hold the session, and that wait has
  // no deadline here.
  ownerAwaited = false;
  if (!session.Finished() && onDeviceIdCheckSkipped) onDeviceIdCheckSkipped();
  Decide();
}

void HistoryCheck::Forget() {
  doneAwaited = false;
  ownerAwaited = false;
  decided = true;
}

void HistoryCheck::DoneAnswered(std::optional<DoneBefore> answer) {
  if (!doneAwaited) return;
  doneAwaited = false;
  done = std::move(answer);
  // Said of a tracker being configured again, never while its device ID may still stop it.
  if (!gated && decided) SayDoneBefore();
  Answered();
}

void HistoryCheck::OwnerAnswered(std::optional<DeviceIdOwner> answer) {
  if (!ownerAwaited) return;
  ownerAwaited = false;
  owner = std::move(answer);
  Answered();
}

void HistoryCheck::Answered() {
  Decide();
  if (!asking && onAnswered) onAnswered();
}

void HistoryCheck::Decide() {
  if (decided) return;
  const Instant now = clock();
  if (owner) {
    decided = true;
    // "Configuring it again" would no longer be true: the done-before answer is not waited for.
    doneAwaited = false;
    session.FailBeforeSending(now, deviceIdStep, DeviceIdOwnedReason(deviceId, *owner));
    return;
  }
  // Without --skip-done, a done-before answer at 50 ms stops here while the owner is awaited; an
  // owner answer of none at 120 ms then reports it and proceeds. Had the done-before answer come
  // after that, DoneAnswered would report it.
  if (ownerAwaited || (gated && doneAwaited)) return;
  decided = true;
  if (gated && done) {
    session.SkipAsDone(now);
    return;
  }
  if (!gated && !doneAwaited) SayDoneBefore();
  session.Proceed(now);
}

void HistoryCheck::SayDoneBefore() {
  if (done && onDoneBefore) onDoneBefore(*done);
}

}  // namespace corvel
