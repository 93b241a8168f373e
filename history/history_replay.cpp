#include "history/history_replay.h"

namespace corvel {

std::size_t ReplayJournal(HistoryJournal& journal, HistoryDatabase& database) {
  // A history of an older schema is read as it is: its records wait for its migration.
  if (database.Version() < HISTORY_SCHEMA_VERSION) return 0;
  QStringList written;
  for (const HistoryRecord& record : journal.Unwritten(database.Place().JournalKey())) {
    std::string error;
    if (!database.Insert(record, error)) break;
    written << record.value(QStringLiteral("id")).toString();
  }
  journal.MarkWritten(written);
  journal.DropWhenAllWritten();
  return static_cast<std::size_t>(written.size());
}

}  // namespace corvel
