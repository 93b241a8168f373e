// corvel-history --init-server: the owner's set-up of a history that stations share.
#pragma once

#include "history_tool/history_command_line.h"

namespace corvel {

// The tables made or migrated, the records append-only, each role granted what a station needs;
// 0 done, 2 otherwise.
int RunInitServer(const HistoryCommandLine& line);

}  // namespace corvel
