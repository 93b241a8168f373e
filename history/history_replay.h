// Records the journal still holds for a database, written to it now: what a run that ended
// before its database took them left behind. A repeat of a record already there is harmless.
#pragma once

#include <cstddef>

#include "history/history_database.h"
#include "history/history_journal.h"

namespace corvel {

// The number written; stops at the first that fails.
std::size_t ReplayJournal(HistoryJournal& journal, HistoryDatabase& database);

}  // namespace corvel
