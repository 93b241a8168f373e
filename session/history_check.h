// What a paused session is told once the history has been asked about its tracker. Two questions
// go out at once after Read Info: was this IMEI given these settings before, and was the device
// ID about to be sent given to another IMEI already?
//
//   device ID given to another IMEI ─► FailBeforeSending at device_id, nothing more sent
//   no such owner, or no answer within DEVICE_ID_CHECK_WAIT ─► with --skip-done: done before?
//       SkipAsDone : Proceed; without it Proceed at once (done before only adds a line)
//
// No toolkit: the front end arms a timer for NextDeadline() and settles after onAnswered. The
// history answers whenever it can; an answer after Forget, after the wait, or after the check
// itself is gone changes nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "session/done_before.h"
#include "session/session_history.h"
#include "session/tracker_session.h"

namespace corvel {

// A database that is away can keep an answer for seconds (its connection time-out is 5 s); a
// tracker on the line is not held up that long for a check.
inline constexpr std::chrono::milliseconds DEVICE_ID_CHECK_WAIT{300};

class HistoryCheck {
 public:
  using Instant = TrackerSession::Instant;

  // The history and the session outlive the check; `clock` tells the time an answer arrives.
  HistoryCheck(SessionHistory& history, TrackerSession& session, std::function<Instant()> clock);
  HistoryCheck(const HistoryCheck&) = delete;
  HistoryCheck& operator=(const HistoryCheck&) = delete;

  // From the session's onIdentified: asks what is to be asked (nothing without an IMEI) and lets
  // the session go on at once when no answer is to be waited for.
  void Ask(const std::optional<std::string>& imei, const std::string& fingerprint,
           std::span<const ProfileStep> next);
  // When the device-ID answer is given up on, while it is awaited.
  std::optional<Instant> NextDeadline() const;
  void TimeReached(Instant now);
  // The session was ended from outside: no answer still to come is waited for or acted on.
  void Forget();
  // The done-before answer is still to come; the session's report waits for it, so that its
  // line comes before the tracker's last.
  bool Waiting() const { return doneAwaited; }

  // Without --skip-done: the tracker was given these settings before and is configured again.
  std::function<void(const DoneBefore&)> onDoneBefore;
  // The device ID goes out unchecked: the history did not answer in time.
  std::function<void()> onDeviceIdCheckSkipped;
  // An answer or the wait's end has moved the session on, or let its report go.
  std::function<void()> onAnswered;

 private:
  void DoneAnswered(std::optional<DoneBefore> answer);
  void OwnerAnswered(std::optional<DeviceIdOwner> answer);
  // Tells the session what the answers so far allow, once.
  void Decide();
  void Answered();
  void SayDoneBefore();

  SessionHistory& history;
  TrackerSession& session;
  std::function<Instant()> clock;
  std::string deviceIdStep;
  std::string deviceId;
  bool gated = false;  // --skip-done: the session waits for the done-before answer
  bool doneAwaited = false;
  std::optional<DoneBefore> done;
  bool ownerAwaited = false;
  std::optional<DeviceIdOwner> owner;
  Instant ownerDue{};
  bool decided = false;
  bool asking = false;  // inside Ask: the front end settles once the session's event returns
  // Held weakly by every question: an answer after the check has gone is dropped.
  std::shared_ptr<HistoryCheck*> self = std::make_shared<HistoryCheck*>(this);
};

}  // namespace corvel
