// The history's database through Qt SQL, SQLite or PostgreSQL alike: the schema made on first
// use, migrated from version 1, and checked on every open (a newer one is refused and never
// written to), records written so that a repeat of the same id is harmless, and the queries
// corvel-provision and corvel-history ask. Every value goes in as a bound parameter.
//
// A connection belongs to the thread that opened it: make, use and drop it on one thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_place.h"
#include "history/history_record.h"
#include "history/history_schema.h"
#include "session/done_before.h"
#include "session/live_state.h"

class QSqlQuery;

namespace corvel {

struct HistoryFilter {
  QString imei;          // empty: any
  QString station;       // empty: any
  QString operatorName;  // empty: any
  QString since;         // UTC text as the records hold it; empty: from the first
  QString until;         // the same: only sessions started before it; empty: to the last
  bool failedOnly = false;
};

// What opening a history came to. Refused: it must not be used (the programs exit with status
// 2 at start). Unreachable and NeedsOwner: records wait in the journal meanwhile.
enum class OpenOutcome { Ready, Unreachable, NeedsOwner, Refused };
struct HistoryOpenResult {
  OpenOutcome outcome = OpenOutcome::Refused;
  std::string error;     // for people, one line; empty when Ready
  std::string notice{};  // Ready, but something waits for the owner (one line); empty when not
  bool Ready() const { return outcome == OpenOutcome::Ready; }
};

// A station's live row as written: what the station publishes, and what the program adds.
struct LiveStationRow {
  LiveStationState state;
  std::string host;
  std::string program;
  std::string version;
  bool stopped = false;  // a clean end: `stopped` takes the database's time
};

class HistoryDatabase {
 public:
  // Record: a program that records (makes the schema when there is none it may make; migrates an
  // older SQLite file; a version-1 PostgreSQL history needs its owner, a version-2 one is recorded
  // in without its live rows until then). Read: corvel-history, every version as it is, nothing
  // made. Initialise: the owner's --init-server.
  enum class Opening { Record, Read, Initialise };
  // Recording: a statement the server holds up ends after the connection time-out, so the
  // worker gets free. Listing: a long history may take its time.
  enum class Use { Recording, Listing };

  explicit HistoryDatabase(HistoryPlace place, Use use = Use::Recording);
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  // Connects and checks (or makes, or migrates) the schema.
  HistoryOpenResult Opened(Opening opening);
  // The same, true when Ready; otherwise false with the reason for people.
  bool Open(Opening opening, std::string& error);
  bool IsOpen() const { return open; }
  void Close();
  // The schema's version once open.
  int Version() const { return version; }
  // The records from before chains (a version-1 history's, kept by its migration).
  std::int64_t BeforeChains() const { return beforeChains; }

  // The key check value the history was written with; none yet: `keyCheck` is stored when
  // `store`. False (with `error`) when it cannot be read or stored; `matches` tells the rest.
  bool CheckKey(const QString& keyCheck, bool store, bool& matches, std::string& error);
  // The owner's --init-server (PostgreSQL): the append-only guard made again, and `role` given
  // what a station needs.
  bool Guard(std::string& error);
  bool Grant(const QString& role, std::string& error);
  // The owner's --init-server --grant-read: `role` may read the records and the live rows.
  bool GrantRead(const QString& role, std::string& error);

  // True once the database holds the record (a record it held already included).
  bool Insert(const HistoryRecord& record, std::string& error);
  // Whether this history has the live tables.
  bool HasLiveRows() const { return open && version >= LIVE_SCHEMA_VERSION; }
  // A live row replaced in place (made when new); on PostgreSQL announced on LIVE_CHANNEL in the
  // same statement. False with `error` when not written.
  bool WriteLive(const LiveStationRow& station, std::string& error);
  bool WriteLive(const LiveSlotState& slot, std::string& error);

  // The newest `ok` record of this IMEI with this fingerprint. On failure: nullopt and `error`.
  std::optional<DoneBefore> FindDone(const std::string& imei, const std::string& fingerprint,
                                     std::string& error);
  // The newest `ok` record that gave `deviceId` to an IMEI other than `imei`. On failure:
  // nullopt and `error`.
  std::optional<DeviceIdOwner> FindDeviceIdOwner(const std::string& imei,
                                                 const std::string& deviceId, std::string& error);
  // Newest first. Without `everyKey`, the bulky keys (id, fingerprint, steps, version) are left
  // out, for a table people read.
  // Each row is handed to `each` as it is read, so a long history is never held whole.
  bool List(const HistoryFilter& filter, const std::function<void(const HistoryRow&)>& each,
            std::string& error, bool everyKey = true);
  // Every chained record with every key, in the order they were written (only `station`'s when
  // it is not empty).
  bool ListChains(const QString& station, const std::function<void(const HistoryRow&)>& each,
                  std::string& error);
  // The records without a chain: how many (of `station`, when not empty) and at which stations.
  bool CountUnchained(const QString& station, std::int64_t& count, QStringList& stations,
                      std::string& error);
  // The newest `limit` records without a chain, every key.
  bool ListNewestUnchained(std::int64_t limit, const std::function<void(const HistoryRow&)>& each,
                           std::string& error);

  const HistoryPlace& Place() const { return place; }

 private:
  bool Connect(Opening opening, std::string& error);
  // The schema's version (and the records from before chains); 0 when there is none yet.
  // Nullopt with `error` for a file that is not a history and must be left alone.
  std::optional<int> SchemaVersion(std::string& error, bool inTransaction = false);
  // Runs `statements` in one transaction (under the schema lock on PostgreSQL), unless the
  // version found inside it is no longer `from`: someone else did it meanwhile. `denied`: the
  // role may not.
  bool ChangeSchema(int from, const QStringList& statements, bool& denied, std::string& error);
  HistoryOpenResult Refuse(std::string error);
  // `prepared` is made from `sql` on first use and kept with the connection: a write is then one
  // round trip, where preparing again would be three on PostgreSQL.
  bool WriteLiveRow(std::unique_ptr<QSqlQuery>& prepared, const QString& sql,
                    const QVariantList& values, std::string& error);
  bool Query(const QString& sql, const QVariantList& values,
             const std::function<void(QSqlQuery&)>& each, std::string& error, bool streamed);
  std::string Fail(const std::string& what, const QString& detail) const;

  HistoryPlace place;
  Use use;
  QString connection;
  bool open = false;
  int version = 0;
  std::int64_t beforeChains = 0;
  std::unique_ptr<QSqlQuery> liveStation;  // the live rows' statements, while connected
  std::unique_ptr<QSqlQuery> liveSlot;
};

}  // namespace corvel
