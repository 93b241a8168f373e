#include "session/label_gate.h"

#include <vector>

#include "session/label_facts.h"

namespace corvel {

LabelGate::LabelGate(std::chrono::milliseconds wait) : wait(wait) {}

void LabelGate::Hold(const SessionRecord& record, TrackerLabels* labels, Instant now) {
  const std::optional<LabelFacts> facts = labels ? LabelFactsOf(record) : std::nullopt;
  if (!facts) {
    if (onReleased) onReleased(record, std::nullopt);
    return;
  }
  if (interrupted) {
    if (onReleased) onReleased(record, std::string(LABEL_INTERRUPTED));
    return;
  }
  // Waiting before it is asked for: a maker may answer within the call.
  const std::uint64_t ticket = nextTicket++;
  waiting.emplace(ticket, Waiting{record, now + wait});
  const std::weak_ptr<LabelGate*> alive = self;
  labels->Make(*facts, [alive, ticket](const std::string& outcome) {
    if (const auto gate = alive.lock()) (*gate)->Answered(ticket, outcome);
  });
}

std::optional<LabelGate::Instant> LabelGate::NextDeadline() const {
  std::optional<Instant> next;
  for (const auto& [ticket, held] : waiting) {
    if (!next || held.due < *next) next = held.due;
  }
  return next;
}

void LabelGate::TimeReached(Instant now) {
  std::vector<std::uint64_t> due;
  for (const auto& [ticket, held] : waiting) {
    if (held.due <= now) due.push_back(ticket);
  }
  for (const std::uint64_t ticket : due) Release(ticket, std::string(LABEL_TIMED_OUT));
}

void LabelGate::Interrupt() {
  interrupted = true;
  while (!waiting.empty()) Release(waiting.begin()->first, std::string(LABEL_INTERRUPTED));
}

void LabelGate::Answered(std::uint64_t ticket, const std::string& outcome) {
  // Not waiting any more: timed out or interrupted already, its report gone.
  if (waiting.count(ticket) == 0) return;
  Release(ticket, outcome);
}

void LabelGate::Release(std::uint64_t ticket, const std::optional<std::string>& label) {
  const auto found = waiting.find(ticket);
  if (found == waiting.end()) return;
  // Gone from the waiting before anyone is told: the release may hold another report.
  const SessionRecord record = std::move(found->second.record);
  waiting.erase(found);
  if (onReleased) onReleased(record, label);
}

}  // namespace corvel
