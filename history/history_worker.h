// The history's thread: the one place its database connection is made, used and dropped, so
// that a slow or absent database never holds up the thread that serves the ports. Records wait
// here, in the order they came, until the database has taken them; a connection that failed is
// made again at the next write. Live rows never wait in line: only the latest value of each is
// kept (LiveRows), and one the database did not take is overtaken by the next.
#pragma once

#include <QObject>
#include <QSet>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "history/history_database.h"
#include "history/history_journal.h"

namespace corvel {

// The live rows handed over by the station's thread and not yet written: the latest of each.
struct LiveRows {
  std::mutex mutex;
  std::optional<LiveStationRow> station;
  std::map<std::string, LiveSlotState> slotRows;  // by slot
  bool writeQueued = false;                       // a WriteLive is on its way to the worker
};

class HistoryWorker final : public QObject {
  Q_OBJECT

 public:
  // `keyCheck`: the key check value of this program's key; `program` starts its messages.
  HistoryWorker(HistoryPlace place, QString keyCheck, HistoryJournal& journal, std::string program,
                std::atomic<std::size_t>& waiting, LiveRows& live);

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
  // Writes the live rows handed over, each its latest value. Without a connection one is tried
  // at most once per LIVE_BEAT (`atEnd`: now); a row not written stays until a newer one replaces
  // it. A history without the live tables drops them.
  void WriteLive(bool atEnd = false);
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
  LiveRows& live;
  std::chrono::steady_clock::time_point liveConnectTried{};
  std::unique_ptr<HistoryDatabase> database;
  std::deque<HistoryRecord> pending;
  QSet<QString> pendingIds;
  bool flushQueued = false;
};

}  // namespace corvel
