/*
 * Decides whether a set-up change is refused and words the refusal. The words looked up for the
 * change also carry a rule: a null second text means running sessions do not block it.
 */
#include "station_window/change_refusal.h"

namespace corvel {
namespace {

struct ChangeWords {
  const char* toDo;  // "Unlock it to ..."
  const char* done;  // "... once they have finished"; null: running sessions do not matter
};

ChangeWords WordsOf(StationChange change) {
  switch (change) {
    case StationChange::Profile:
      return {"change it", "the profile can be changed"};
    case StationChange::Operator:
      return {"change the operator", "the operator can be changed"};
    case StationChange::Sockets:
      return {"name the sockets", "the sockets can be named"};
    case StationChange::Labels:
      return {"change the labels", nullptr};
  }
  return {"", nullptr};
}

}  // namespace

std::optional<QString> RefusedChange(StationChange change, bool locked, std::size_t running) {
  const ChangeWords words = WordsOf(change);
  // The lock is tested first: when locked with 3 sessions running, the operator is told only to
  // unlock.
  if (locked) {
    return QStringLiteral("The profile is locked. Unlock it (\"Lock profile\") to %1.")
        .arg(QLatin1String(words.toDo));
  }
  // With the lock off, Labels passes at any count, the others only at 0.
  if (words.done != nullptr && running > 0) {
    return QStringLiteral(
               "Sessions are running: %1 once they have finished (\"Pause\" stops new ones "
               "from starting).")
        .arg(QLatin1String(words.done));
  }
  return std::nullopt;
}

}  // namespace corvel
