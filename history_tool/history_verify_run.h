// corvel-history --verify: every chain of a history walked.
#pragma once

#include "history_tool/history_command_line.h"

namespace corvel {

// A line per fault on standard output, then the summary; 0 no fault, 1 a fault, 2 a usage error,
// a missing or wrong key, or a history that cannot be read.
int RunVerify(const HistoryCommandLine& line);

}  // namespace corvel
