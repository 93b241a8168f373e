// The history's thread: the one place its database connection is made, used and dropped, so
// that a slow or absent database never holds up the thread that serves the ports. Records wait
// here, in the order they came, until the database has taken them; a connection that failed is
// made again at the next write.
#pragma once

#include <QObject>
#include <QSet>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "history/history_database.h"
#include "history/history_journal.h"

namespace corvel {

class HistoryWorker final : public QObject {
  Q_OBJECT

 public:
  HistoryWorker(HistoryPlace place, HistoryJournal& journal, std::atomic<std::size_t>& waiting);

  // Everything below runs on the worker's thread.
  // Opens (making it on first use) and takes the journal's unwritten records for this place.
  bool OpenAtStart(std::string& error);
  // A journaled record for the database; written together with whatever else waits.
  void Take(HistoryRecord record);
  // Writes what waits; stops at the first failure and drops the connection.
  void Flush();
  std::optional<DoneBefore> LookUp(const std::string& imei, const std::string& fingerprint);
  // Drops the connection; at the thread's end.
  void Shutdown();

 private:
  bool Connected();
  void Queue(HistoryRecord record);

  HistoryPlace place;
  HistoryJournal& journal;
  std::atomic<std::size_t>& waiting;
  std::unique_ptr<HistoryDatabase> database;
  std::deque<HistoryRecord> pending;
  QSet<QString> pendingIds;
  bool flushQueued = false;
};

}  // namespace corvel
