// A configured tracker's report waits for its label's outcome, briefly; the ports never do.
//
//   Hold(record) ─► labels.Make ─► outcome within the wait ─► onReleased(record, outcome)
//                               └► the wait runs out first ─► onReleased(record, LABEL_TIMED_OUT);
//                                                            the late outcome is dropped
//   no label (labels off, a tracker skipped or failed) ─► onReleased(record, none) at once
//
// Each report waits on its own, so reports may be released in another order than their sessions
// ended. No toolkit: the front end arms a timer for NextDeadline() after each call and each
// release, as for the session.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "session/session_record.h"
#include "session/tracker_labels.h"

namespace corvel {

class LabelGate {
 public:
  using Instant = std::chrono::milliseconds;  // since the front end's own epoch

  explicit LabelGate(std::chrono::milliseconds wait = LABEL_WAIT);
  LabelGate(const LabelGate&) = delete;
  LabelGate& operator=(const LabelGate&) = delete;

  // A finished session, its label made by `labels` (null: labels are off). The maker may answer
  // within the call.
  void Hold(const SessionRecord& record, TrackerLabels* labels, Instant now);
  std::optional<Instant> NextDeadline() const;
  void TimeReached(Instant now);
  // Ctrl+C: every report still held goes now, its label LABEL_INTERRUPTED; a configured tracker
  // held afterwards gets no label made, and says so.
  void Interrupt();
  std::size_t Held() const { return waiting.size(); }

  // Once per Hold.
  std::function<void(const SessionRecord&, const std::optional<std::string>& label)> onReleased;

 private:
  struct Waiting {
    SessionRecord record;
    Instant due;
  };

  void Answered(std::uint64_t ticket, const std::string& outcome);
  void Release(std::uint64_t ticket, const std::optional<std::string>& label);

  std::chrono::milliseconds wait;
  std::map<std::uint64_t, Waiting> waiting;  // by ticket: in the order they were held
  std::uint64_t nextTicket = 0;
  bool interrupted = false;
  // Held weakly by every label asked for: an outcome after the gate has gone is dropped.
  std::shared_ptr<LabelGate*> self = std::make_shared<LabelGate*>(this);
};

}  // namespace corvel
