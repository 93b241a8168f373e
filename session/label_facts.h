// Which finished session gets a label and what the label shows, from the session's record: a
// tracker configured (result "ok"), not one skipped as done before nor one that failed. No
// toolkit.
#pragma once

#include <optional>
#include <string_view>

#include "session/session_record.h"
#include "session/tracker_labels.h"

namespace corvel {

// A label still to come when the run was interrupted (Ctrl+C): its report goes at once.
inline constexpr std::string_view LABEL_INTERRUPTED = "failed: interrupted";

// The label's facts; none for a session that gets no label.
std::optional<LabelFacts> LabelFactsOf(const SessionRecord& record);

// "printed" and "written" are the label made; anything else ("failed: <reason>") is not.
inline bool LabelFailed(std::string_view outcome) {
  return outcome != "printed" && outcome != "written";
}

}  // namespace corvel
