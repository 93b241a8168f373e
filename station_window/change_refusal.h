// Whether the operator may change the station's set-up now. The lock ("Lock profile") keeps the
// profile, the operator, the sockets' names and the options as they are; running sessions keep
// what they started with, so the changes a finished session would carry into the wrong shift or
// profile wait until none runs.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

namespace corvel {

enum class StationChange {
  Profile,   // "Choose profile..."
  Operator,  // "Change operator..."
  Sockets,   // "Name the sockets..."
  Labels,    // "Labels...": the sessions under way keep their labels, so only the lock refuses it
};

// The refusal told to the operator, or nothing when `change` may be made.
std::optional<QString> RefusedChange(StationChange change, bool locked, std::size_t running);

}  // namespace corvel
