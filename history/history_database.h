// The history's database through Qt SQL, SQLite or PostgreSQL alike: the schema made on first
// use and checked on every open (a newer one is refused and never written to), records written
// so that a repeat of the same id is harmless, and the queries corvel-provision and
// corvel-history ask. Every value goes in as a bound parameter.
//
// A connection belongs to the thread that opened it: make, use and drop it on one thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/history_place.h"
#include "history/history_record.h"
#include "session/done_before.h"

namespace corvel {

inline constexpr int HISTORY_SCHEMA_VERSION = 1;

struct HistoryFilter {
  QString imei;     // empty: any
  QString station;  // empty: any
  QString since;    // UTC text as the records hold it; empty: from the first
  bool failedOnly = false;
};

class HistoryDatabase {
 public:
  enum class Opening { CreateIfNew, ExistingOnly };
  // Recording: a statement the server holds up ends after the connection time-out, so the
  // worker gets free. Listing: a long history may take its time.
  enum class Use { Recording, Listing };

  explicit HistoryDatabase(HistoryPlace place, Use use = Use::Recording);
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  // Connects and checks (or makes) the schema. False with the reason for people.
  bool Open(Opening opening, std::string& error);
  bool IsOpen() const { return open; }
  void Close();

  // True once the database holds the record (a record it held already included).
  bool Insert(const HistoryRecord& record, std::string& error);
  // The newest `ok` record of this IMEI with this fingerprint. On failure: nullopt and `error`.
  std::optional<DoneBefore> FindDone(const std::string& imei, const std::string& fingerprint,
                                     std::string& error);
  // Newest first. Without `everyKey`, the bulky keys (id, fingerprint, steps, version) are left
  // out, for a table people read.
  // Each row is handed to `each` as it is read, so a long history is never held whole.
  bool List(const HistoryFilter& filter, const std::function<void(const HistoryRow&)>& each,
            std::string& error, bool everyKey = true);

  const HistoryPlace& Place() const { return place; }

 private:
  bool Connect(Opening opening, std::string& error);
  // The schema's version; 0 when there is none yet. Nullopt with `error` for a file that is not
  // a history and must be left alone.
  std::optional<int> SchemaVersion(std::string& error);
  bool MakeSchema(std::string& error);
  std::string Fail(const std::string& what, const QString& detail) const;

  HistoryPlace place;
  Use use;
  QString connection;
  bool open = false;
};

}  // namespace corvel
