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
  // `keyCheck`: the key check value of this program's key; `program` starts its messages.
  HistoryWorker(HistoryPlace place, QString keyCheck, HistoryJournal& journal, std::string program,
                std::atomic<std::size_t>& waiting);

  // Everything below runs on the worker's thread.
  // Opens (making or migrating it as a recording program may), checks the key, and takes the
  // journal's unwritten records for this place. Unless refused, records are taken from here on,
  // and written once the database can be reached (and has its tables).
  HistoryOpenResult OpenAtStart();
  // A journaled record for the database; written together with whatever else waits.
  void Take(HistoryRecord record);
  // Writes what waits; stops at the first failure and drops the connection.
  void Flush();
  std::optional<DoneBefore> LookUp(const std::string& imei, const std::string& fingerprint);
  std::optional<DeviceIdOwner> LookUpDeviceId(const std::string& imei, const std::string& deviceId);
  // Drops the connection; at the thread's end.
  void Shutdown();

 private:
  bool Connected();
  // Connects and checks the key; Refused with "another key" when it does not match.
  HistoryOpenResult Connect();
  void Queue(HistoryRecord record);

  HistoryPlace place;
  QString keyCheck;
  HistoryJournal& journal;
  std::string program;
  bool toldOfAnotherKey = false;
  std::atomic<std::size_t>& waiting;
  std::unique_ptr<HistoryDatabase> database;
  std::deque<HistoryRecord> pending;
  QSet<QString> pendingIds;
  bool flushQueued = false;
};

}  // namespace corvel
