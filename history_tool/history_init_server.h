// corvel-history --init-server: the owner's set-up of a history that stations share.
#pragma once

#include "history_tool/history_command_line.h"

namespace corvel {

// The tables made or migrated, the records append-only, each --grant role given what a station
// needs and each --grant-read role reading;
// 0 done, 2 otherwise.
int RunInitServer(const HistoryCommandLine& line);

}  // namespace corvel
