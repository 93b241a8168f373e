/*
 * Stores provisioning records and the stations' live state in an SQLite file or a PostgreSQL
 * database through Qt's SQL classes, and reads the records back. Opened closes what was open,
 * connects, reads the schema version, makes or migrates the tables where the opening allows it,
 * and marks the history open last; the later reads and writes look the connection up by its name.
 * The version found then decides which columns a listing asks for and whether there are key checks
 * and chains to read. Failures come back as false or an empty optional, with a sentence built by
 * Fail.
 */
#include "history/history_database.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>

#include "history/history_files.h"
#include "session/progress_text.h"

namespace corvel {
namespace {

constexpr auto SCHEMA_TABLE = "corvel_history_schema";

// The version first, whatever else a version's row holds.
constexpr auto SELECT_SCHEMA_ROWS = "SELECT * FROM corvel_history_schema";
// Times are stored as UTC text of one form, so sorting that text sorts by time and LIMIT 1 leaves
// the newest matching record.
constexpr auto SELECT_DONE =
    "SELECT started, station, slot FROM provisioning_records "
    "WHERE imei = ? AND fingerprint = ? AND result = ? ORDER BY started DESC LIMIT 1";
// The same device id under another IMEI. A record whose imei is NULL is not found, since NULL <> ?
// is not true in SQL.
constexpr auto SELECT_DEVICE_ID_OWNER =
    "SELECT imei, started, station FROM provisioning_records "
    "WHERE device_id = ? AND result = ? AND imei <> ? ORDER BY started DESC LIMIT 1";
constexpr auto SELECT_KEY_CHECK = "SELECT key_check FROM corvel_history_key WHERE one = 1";
// The table's one row is keyed by one = 1, so a second program's insert conflicts and leaves the
// first key check standing. CheckKey therefore reads the row again after inserting.
constexpr auto INSERT_KEY_CHECK =
    "INSERT INTO corvel_history_key (one, key_check) VALUES (1, ?) ON CONFLICT (one) DO NOTHING";
// PostgreSQL's SQLSTATEs for a right the role lacks and a table that is not there.
constexpr auto INSUFFICIENT_PRIVILEGE = "42501";
constexpr auto UNDEFINED_TABLE = "42P01";
// Keys that List leaves out of its SELECT unless it is asked for every key. Their cells are then
// marked null, so a row alone does not tell "not asked for" from a NULL in the database.
const QStringList BULKY_KEYS{QStringLiteral("id"), QStringLiteral("fingerprint"),
                             QStringLiteral("steps"), QStringLiteral("version")};

// Seconds a connection may take before the database counts as gone.
constexpr int CONNECT_TIMEOUT_S = 5;

// Qt keeps its connections in one list for the whole process, and adding a second one under a name
// already there replaces the first. The counter gives each object its own name
// ("corvel-history-0", then "corvel-history-1"), and being atomic it does so across threads too.
QString NewConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("corvel-history-%1").arg(next++);
}

// A record's columns are its keys, bound in their order, and the database's time of the write.
QString InsertRecord(SqlDialect dialect) {
  // The keys serve as the column names, with one mark for each: keys a, b and c would give "(a, b,
  // c, received) VALUES (?, ?, ?, <now>)". Insert binds by walking the same list, so the two must
  // keep the same order. A record whose id is already stored is skipped without an error, so
  // sending it twice leaves the first row as it was.
  const QStringList& keys = HistoryRecordKeys();
  QStringList marks;
  for (qsizetype i = 0; i < keys.size(); ++i) marks << QStringLiteral("?");
  return QStringLiteral("INSERT INTO provisioning_records (") + keys.join(QStringLiteral(", ")) +
         QStringLiteral(", received) VALUES (") + marks.join(QStringLiteral(", ")) +
         QStringLiteral(", ") + ReceivedNow(dialect) +
         QStringLiteral(") ON CONFLICT (id) DO NOTHING");
}

// The live rows, replaced in place; their time of writing is the database's, so a board compares
// it with its own clock's reading of the same database, whatever the stations' clocks say.
QString UpsertLiveStation(SqlDialect dialect) {
  // The one expression fills both places marked %1, last_seen and stopped. The eighth value is a
  // flag rather than a time: 1 stores the present time in stopped, 0 stores NULL, so a station
  // that writes again after stopping clears its old stop time.
  const QString now = ReceivedNow(dialect);
  return QStringLiteral(
             "INSERT INTO corvel_live_stations (station, host, program, version, operator, "
             "profile, started, last_seen, stopped) VALUES (?, ?, ?, ?, ?, ?, ?, %1, CASE WHEN "
             "? = 1 THEN %1 END) ON CONFLICT (station) DO UPDATE SET host = excluded.host, "
             "program = excluded.program, version = excluded.version, operator = "
             "excluded.operator, profile = excluded.profile, started = excluded.started, "
             "last_seen = excluded.last_seen, stopped = excluded.stopped")
      .arg(now);
}

QString UpsertLiveSlot(SqlDialect dialect) {
  // Ten bound values, in the column order that WriteLive follows; the eleventh column, updated, is
  // the database's own time. A conflict on station and slot overwrites the remaining columns, so a
  // value that has become NULL clears the older one.
  return QStringLiteral(
             "INSERT INTO corvel_live_slots (station, slot, state, port, imei, step, "
             "step_started, session_started, last_outcome, last_reason, updated) VALUES (?, ?, "
             "?, ?, ?, ?, ?, ?, ?, ?, %1) ON CONFLICT (station, slot) DO UPDATE SET state = "
             "excluded.state, port = excluded.port, imei = excluded.imei, step = excluded.step, "
             "step_started = excluded.step_started, session_started = excluded.session_started, "
             "last_outcome = excluded.last_outcome, last_reason = excluded.last_reason, "
             "updated = excluded.updated")
      .arg(ReceivedNow(dialect));
}

// PostgreSQL: the write and its announcement in one statement (one round trip), the payload
// bound like any value. A data-modifying WITH runs whether or not its rows are read.
QString Announced(const QString& upsert) {
  // The upsert comes first in the text, so the payload is the last mark and must be bound after
  // the row's own values. PostgreSQL delivers a notification when the transaction commits, so a
  // listener that reads on hearing it finds the new row. The upsert must hold no %1 of its own by
  // now, or arg would fill that as well.
  return QStringLiteral("WITH written AS (") + upsert +
         QStringLiteral(") SELECT pg_notify('%1', ?)").arg(QLatin1String(LIVE_CHANNEL));
}

// Names what changed, not its new state: {"station":"A"} for a station's row,
// {"slot":"1","station":"A"} for a slot's. A null slot pointer means the station's own row.
QString Payload(const std::string& station, const std::string* slot) {
  QJsonObject payload{{QStringLiteral("station"), QString::fromStdString(station)}};
  if (slot) payload.insert(QStringLiteral("slot"), QString::fromStdString(*slot));
  return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// An absent value becomes a null variant that still has the text type, which the driver binds as
// SQL NULL. An empty string that is present stays an empty string.
QVariant TextOrNull(const std::optional<std::string>& text) {
  return text ? QVariant(QString::fromStdString(*text)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant TimeOrNull(const std::optional<std::chrono::system_clock::time_point>& at) {
  return at ? QVariant(QString::fromStdString(UtcTimeText(*at)))
            : QVariant(QMetaType(QMetaType::QString));
}

// For a record's JSON: a key that is missing, null or not a string is stored as NULL, with no
// conversion from numbers or booleans.
QVariant TextOrNull(const QJsonValue& value) {
  return value.isString() ? QVariant(value.toString()) : QVariant(QMetaType(QMetaType::QString));
}

bool Run(QSqlQuery& query, const char* sql) {
  return query.exec(QString::fromLatin1(sql));
}

}  // namespace

// No connection is made yet, only its name; Opened or Open has to succeed before records can be
// read or written.
HistoryDatabase::HistoryDatabase(HistoryPlace where, Use purpose)
    : place(std::move(where)), use(purpose), connection(NewConnectionName()) {}

HistoryDatabase::~HistoryDatabase() {
  Close();
}

// Builds the sentence only and changes no state. With "cannot be read" and the detail " timeout "
// it gives "the history <place> cannot be read: timeout"; a blank detail drops the colon too, so
// callers may pass whatever the driver said, even nothing.
std::string HistoryDatabase::Fail(const std::string& what, const QString& detail) const {
  std::string text = "the history " + place.Text().toStdString() + " " + what;
  if (!detail.trimmed().isEmpty()) text += ": " + detail.trimmed().toStdString();
  return text;
}

// May be called at any time, also twice or before a connection exists: Opened starts with it,
// Refuse and the destructor end with it. The order matters from the statements down to the
// connection's name.
void HistoryDatabase::Close() {
  // Prepared on the connection: dropped before it is.
  liveStation.reset();
  liveSlot.reset();
  if (QSqlDatabase::contains(connection)) {
    {
      // The inner block ends this handle's life before removeDatabase, which needs every handle
      // and query on the connection gone; Qt otherwise warns that it is still in use. The false
      // keeps the lookup from opening a closed connection.
      QSqlDatabase db = QSqlDatabase::database(connection, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  open = false;
}

// Leaves a usable connection registered under this object's name, or returns false with the
// reason. After a failed open the name stays registered, and Opened calls Close to remove it.
// Success says nothing yet about the contents, which SchemaVersion examines.
bool HistoryDatabase::Connect(Opening opening, std::string& error) {
  const bool sqlite = place.kind == HistoryPlace::Kind::Sqlite;
  const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
  // Asked before the connection is added, so that the message can name the package to install
  // rather than repeat Qt's general driver error.
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    error = "Qt's " + driver.toStdString() + " driver is not installed (Debian: " +
            (sqlite ? "libqt6sql6-sqlite" : "libqt6sql6-psql") + ")";
    return false;
  }
  if (sqlite) {
    // SQLite would create a missing file on opening it. A reader must not leave an empty history
    // behind, so it stops here; the other openings make the folder and the file. That new file has
    // no tables, which SchemaVersion reports as version 0, and Opened then fills it.
    if (!QFileInfo::exists(place.path)) {
      if (opening == Opening::Read) {
        error = "there is no history at " + place.path.toStdString();
        return false;
      }
      if (!QDir().mkpath(QFileInfo(place.path).absolutePath())) {
        error = Fail("cannot be made", QStringLiteral("its folder cannot be made"));
        return false;
      }
      // Made here, the owner's alone, so that SQLite's own files (-wal, -shm) follow it.
      MakePrivateFile(place.path);
    }
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
  if (sqlite) {
    db.setDatabaseName(place.path);
    // Qt's SQLite driver counts in milliseconds, so 5 seconds become 5000: that is how long a
    // statement waits for another program's lock before it fails as busy. The PostgreSQL
    // connect_timeout below is in seconds and takes the 5 as it is.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(CONNECT_TIMEOUT_S * 1000));
  } else {
    // What the place does not name is left unset rather than sent empty, so libpq falls back on
    // its own defaults and environment.
    if (!place.host.isEmpty()) db.setHostName(place.host);
    if (place.port > 0) db.setPort(place.port);
    if (!place.user.isEmpty()) db.setUserName(place.user);
    db.setDatabaseName(place.database);
    QString options = QStringLiteral("connect_timeout=%1").arg(CONNECT_TIMEOUT_S);
    // A recording connection also limits each statement to 5000 ms on the server, so a stalled
    // server ends in an error instead of a long wait. Other uses go without this limit, as a long
    // listing may well take more time. The quotes keep "-c statement_timeout=5000" together as one
    // value despite its space.
    if (use == Use::Recording) {
      options += QStringLiteral(";options='-c statement_timeout=%1'").arg(CONNECT_TIMEOUT_S * 1000);
    }
    for (const LibpqParameter& parameter : place.parameters) {
      options += u';' + parameter.name + u'=' + LibpqQuoted(parameter.value);
    }
    db.setConnectOptions(options);
  }
  if (!db.open()) {
    // libpq's reason, in one line.
    const QSqlError why = db.lastError();
    QString reason = why.databaseText().trimmed().isEmpty() ? why.text() : why.databaseText();
    reason = reason.simplified();
    error = Fail(sqlite ? "cannot be opened" : "is unreachable", reason);
    return false;
  }
  return true;
}

// Three kinds of answer: nullopt with an error for something that cannot be read or is not a
// history, 0 for a place with no tables yet, otherwise the highest version found. When it reads
// the schema's rows it also sets beforeChains. inTransaction picks the PostgreSQL way that cannot
// break the transaction ChangeSchema is in.
std::optional<int> HistoryDatabase::SchemaVersion(std::string& error, bool inTransaction) {
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  QSqlQuery query(db);
  if (place.kind == HistoryPlace::Kind::Postgres && !inTransaction) {
    // One round trip on the way to every listing: the schema's row as JSON, whatever columns its
    // version has. No table yet is an error of its own, harmless outside a transaction.
    if (!Run(query, "SELECT row_to_json(s)::text FROM corvel_history_schema s")) {
      if (query.lastError().nativeErrorCode() == QLatin1String(UNDEFINED_TABLE)) return 0;
      error = Fail("cannot be read", query.lastError().text());
      return std::nullopt;
    }
    int found = 0;
    beforeChains = 0;
    while (query.next()) {
      const QJsonObject row = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
      // The table may hold several rows, so the highest version counts: rows 1 and 2 give 2. A
      // missing or null before_chains reads as 0, which leaves the greatest number from the other
      // rows standing.
      found = std::max(found, row.value(QStringLiteral("version")).toInt());
      beforeChains = std::max<std::int64_t>(beforeChains,
                                            row.value(QStringLiteral("before_chains")).toInteger());
    }
    // The table exists but gave no version above 0. Returning 0 here would look like a place
    // without tables, and Opened would go on to make them over whatever is there.
    if (found == 0) {
      error = Fail("has no readable schema version: refused, left as it is", {});
      return std::nullopt;
    }
    return found;
  }
  if (place.kind == HistoryPlace::Kind::Sqlite) {
    // Reading the table list is the first access to the file: a file that is not SQLite, or a
    // damaged one, fails here, before anything is written.
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
      error = Fail("is not an SQLite database (a damaged or foreign file): refused, left as it is",
                   query.lastError().text());
      return std::nullopt;
    }
    QStringList tables;
    while (query.next()) tables << query.value(0).toString();
    // An empty database may become a history. One that has tables but not the schema's belongs to
    // something else, and is turned away before any statement writes to it.
    if (tables.isEmpty()) return 0;
    if (!tables.contains(QLatin1String(SCHEMA_TABLE))) {
      error = Fail(
          "is an SQLite database of another program (no Corvel history in it): "
          "refused, left as it is",
          {});
      return std::nullopt;
    }
  } else {
    // Inside the schema's transaction a failed statement would end it: the catalogue is asked
    // first (its table, not its cache, which may not show tables another program made a moment
    // ago).
    if (!Run(query,
             "SELECT count(*) FROM pg_catalog.pg_class WHERE relname = 'corvel_history_schema' "
             "AND relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = "
             "current_schema())") ||
        !query.next()) {
      error = Fail("cannot be read", query.lastError().text());
      return std::nullopt;
    }
    if (!query.value(0).toBool()) return 0;
  }
  // Every column: the version and, from version 2 on, the records from before chains.
  if (!Run(query, SELECT_SCHEMA_ROWS)) {
    error =
        Fail("has no readable schema version: refused, left as it is", query.lastError().text());
    return std::nullopt;
  }
  // Columns are found by name, since the row's shape differs between versions. Without a version
  // column the index is -1, the loop does not run and the history is refused below; without
  // before_chains the count stays 0.
  const int at = query.record().indexOf(QStringLiteral("version"));
  const int before = query.record().indexOf(QStringLiteral("before_chains"));
  int found = 0;
  beforeChains = 0;
  while (at >= 0 && query.next()) {
    found = std::max(found, query.value(at).toInt());
    if (before >= 0)
      beforeChains = std::max<std::int64_t>(beforeChains, query.value(before).toLongLong());
  }
  if (found == 0) {
    error = Fail("has no readable schema version: refused, left as it is", {});
    return std::nullopt;
  }
  return found;
}

// Runs the statements in one transaction, so that they take effect together or not at all. True
// means either that they were committed or that the version was no longer `from` and nothing was
// done, so the caller must read the version again. denied is set when PostgreSQL refused a
// statement for want of rights.
bool HistoryDatabase::ChangeSchema(int from, const QStringList& statements, bool& denied,
                                   std::string& error) {
  denied = false;
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  const bool postgres = place.kind == HistoryPlace::Kind::Postgres;
  // SQLite: the write lock from the first statement, so a second program waits instead of
  // failing half-way through.
  QSqlQuery query(db);
  // Qt's own transaction() sends SQLite a plain BEGIN, which takes no lock until a statement needs
  // one; hence the statement written out here, and the matching ROLLBACK and COMMIT below.
  const bool begun = postgres ? db.transaction() : query.exec(QStringLiteral("BEGIN IMMEDIATE"));
  if (!begun) {
    error = Fail("cannot be written", postgres ? db.lastError().text() : query.lastError().text());
    return false;
  }
  // The query is released first, so that no statement is still active on the connection when the
  // transaction is undone. On PostgreSQL the rollback also gives up the advisory lock.
  const auto rollback = [&] {
    query.finish();
    if (postgres) {
      db.rollback();
    } else {
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
  };
  // The counterpart of BEGIN IMMEDIATE: a second program making the same change waits here until
  // the first one's transaction ends. The lock goes with the transaction, by commit or rollback,
  // so there is no unlock to forget. On a recording connection the wait counts towards the
  // statement timeout.
  if (postgres) {
    query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    query.addBindValue(SCHEMA_LOCK);
    if (!query.exec()) {
      error = Fail("cannot be written", query.lastError().text());
      rollback();
      return false;
    }
  }
  // Inside the lock: another program may have done it meanwhile.
  std::string versionError;
  const auto now = SchemaVersion(versionError, true);
  // Say two programs both found version 0: the second gets the lock after the first has committed,
  // reads the new version, and must not run the same statements again. An unreadable version ends
  // here too, its error dropped, because Opened's next reading reports it.
  if (!now || *now != from) {
    rollback();
    return true;
  }
  // The first failure ends the work. Its code and text are taken before the rollback, which uses
  // the same query and connection.
  for (const QString& statement : statements) {
    if (query.exec(statement)) continue;
    denied = query.lastError().nativeErrorCode() == QLatin1String(INSUFFICIENT_PRIVILEGE);
    error = Fail("cannot be given its tables", query.lastError().text());
    rollback();
    return false;
  }
  query.finish();
  const bool committed = postgres ? db.commit() : QSqlQuery(db).exec(QStringLiteral("COMMIT"));
  if (!committed) {
    error = Fail("cannot be given its tables", db.lastError().text());
    rollback();
    return false;
  }
  return true;
}

// The error is taken by value, so its text is complete before Close drops the connection.
// Afterwards the object is closed and may be opened again.
HistoryOpenResult HistoryDatabase::Refuse(std::string error) {
  Close();
  return {OpenOutcome::Refused, std::move(error)};
}

// The order of the checks is what protects a foreign or newer history: nothing is written to the
// tables until the version has been read and found to be one this program knows. Each way out but
// Ready closes the connection. Ready may still carry a notice, when records can be written but
// live rows cannot.
HistoryOpenResult HistoryDatabase::Opened(Opening opening) {
  Close();
  const bool postgres = place.kind == HistoryPlace::Kind::Postgres;
  const SqlDialect dialect = postgres ? SqlDialect::Postgres : SqlDialect::Sqlite;
  std::string error;
  if (!Connect(opening, error)) {
    Close();
    // A server that cannot be reached now may be reached later; a file that cannot be opened
    // is a mistake to say at once.
    return {postgres ? OpenOutcome::Unreachable : OpenOutcome::Refused, error};
  }
  auto found = SchemaVersion(error);
  if (!found) return Refuse(error);
  if (*found > HISTORY_SCHEMA_VERSION) {
    return Refuse(Fail("has schema version " + std::to_string(*found) +
                           ", newer than this program knows (" +
                           std::to_string(HISTORY_SCHEMA_VERSION) +
                           "): refused and not written to; use a newer Corvel Config",
                       {}));
  }
  if (*found == 0 && opening == Opening::Read) {
    return Refuse(Fail("holds no provisioning history", {}));
  }
  // What this opening does to the schema it found: make it, migrate it, or neither.
  const bool make = *found == 0;
  // An older history is migrated by Initialise on either database and by Record on SQLite. Record
  // on PostgreSQL leaves it: version 1 is sent to its owner just below, and a later one is used as
  // it stands. Read does not migrate; the listing fits its columns to the version instead.
  const bool migrate =
      *found > 0 && *found < HISTORY_SCHEMA_VERSION &&
      (opening == Opening::Initialise || (opening == Opening::Record && !postgres));
  if (*found == 1 && opening == Opening::Record && postgres) {
    Close();
    return {OpenOutcome::NeedsOwner,
            Fail("holds version 1 of the schema: the history needs its owner to run "
                 "corvel-history --init-server",
                 {})};
  }
  if (make || migrate) {
    bool denied = false;
    const QStringList statements =
        make ? MakeSchemaStatements(dialect) : MigrateSchemaStatements(dialect, *found);
    if (!ChangeSchema(*found, statements, denied, error)) {
      if (denied) {
        Close();
        return {OpenOutcome::NeedsOwner,
                Fail("has no tables and this role may not make them: the history needs its "
                     "owner to run corvel-history --init-server",
                     {})};
      }
      return Refuse(error);
    }
    // Read afresh, because ChangeSchema also returns true when another program got there first.
    // That program may have brought the schema to a version other than this one's, which is
    // refused like a change that did not take hold.
    found = SchemaVersion(error);
    if (!found) return Refuse(error);
    if (*found != HISTORY_SCHEMA_VERSION) {
      return Refuse(Fail("was not given its tables: refused, left as it is", {}));
    }
  }
  // Kept for later calls: List and its neighbours choose their columns by it, and CheckKey returns
  // early below version 2.
  version = *found;
  std::string notice;
  if (opening == Opening::Record && version < LIVE_SCHEMA_VERSION) {
    // Version 2's records are this version's: they are written; only the live rows wait.
    notice = Fail("holds version " + std::to_string(version) +
                      " of the schema: the stations' live state needs its owner to run "
                      "corvel-history --init-server; records are written meanwhile",
                  {});
  }
  if (!postgres) {
    // Two processes on one file; what the journal keeps needs no full sync here.
    QSqlQuery pragma(QSqlDatabase::database(connection, false));
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  }
  // Set last, after the version is known and the tables are in place, since Insert, FindDone and
  // Query refuse to work without it.
  open = true;
  return {OpenOutcome::Ready, {}, notice};
}

// For callers that need just a yes or no: the kind of failure and the notice are dropped, so
// whoever must tell Unreachable from NeedsOwner calls Opened.
bool HistoryDatabase::Open(Opening opening, std::string& error) {
  HistoryOpenResult result = Opened(opening);
  error = std::move(result.error);
  return result.Ready();
}

// The return value says whether the check could be made, matches what it found; a caller must look
// at both. A history with no key check stored counts as a match, as does one of version 1, which
// has no place for it.
bool HistoryDatabase::CheckKey(const QString& keyCheck, bool store, bool& matches,
                               std::string& error) {
  matches = true;
  if (version < 2) return true;
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  // Read first: once the history has its key check, checking it never needs the write lock.
  const auto stored = [&]() -> std::optional<QString> {
    QSqlQuery query(db);
    if (!Run(query, SELECT_KEY_CHECK)) {
      error = Fail("cannot be read", query.lastError().text());
      return std::nullopt;
    }
    // Three answers in one optional: nullopt for a failed read, an empty string for no row,
    // otherwise the stored text.
    return query.next() ? query.value(0).toString() : QString();
  };
  auto found = stored();
  if (!found) return false;
  // Say two programs find the row missing and store "a" and "b". The first insert wins, the second
  // does nothing without an error, and both then read "a": the program holding "b" gets matches =
  // false instead of believing its own was stored.
  if (found->isEmpty() && store) {
    QSqlQuery insert(db);
    if (!insert.prepare(QString::fromLatin1(INSERT_KEY_CHECK))) {
      error = Fail("cannot be written", insert.lastError().text());
      return false;
    }
    insert.addBindValue(keyCheck);
    if (!insert.exec()) {
      error = Fail("did not take the key check", insert.lastError().text());
      return false;
    }
    // Another program may have stored its own first.
    found = stored();
    if (!found) return false;
  }
  matches = found->isEmpty() || *found == keyCheck;
  return true;
}

// No transaction is opened here, nor in the two Grant methods below: a failure stops the loop, and
// this code does not undo the statements that ran before it.
bool HistoryDatabase::Guard(std::string& error) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  for (const QString& statement : GuardStatements()) {
    if (!query.exec(statement)) {
      error = Fail("cannot be made append-only", query.lastError().text());
      return false;
    }
  }
  return true;
}

bool HistoryDatabase::Grant(const QString& role, std::string& error) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  for (const QString& statement : GrantStatements(place.database, role)) {
    if (!query.exec(statement)) {
      error = Fail("cannot grant " + role.toStdString() + " its rights", query.lastError().text());
      return false;
    }
  }
  return true;
}

// Grants by a statement list of its own, meant for a role that reads, where Grant uses the fuller
// list. Both are made for this place's database name, so they suit the PostgreSQL kind.
bool HistoryDatabase::GrantRead(const QString& role, std::string& error) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  for (const QString& statement : ReadGrantStatements(place.database, role)) {
    if (!query.exec(statement)) {
      error = Fail("cannot grant " + role.toStdString() + " reading", query.lastError().text());
      return false;
    }
  }
  return true;
}

// The values follow the marks of UpsertLiveStation: seven columns, then the stopped flag, and for
// PostgreSQL the payload of the announcement as the ninth. last_seen has no value here, because
// the database supplies it. The SQL texts are built at the first call and shared by all objects.
bool HistoryDatabase::WriteLive(const LiveStationRow& row, std::string& error) {
  const bool postgres = place.kind == HistoryPlace::Kind::Postgres;
  static const QString SQLITE = UpsertLiveStation(SqlDialect::Sqlite);
  static const QString POSTGRES = Announced(UpsertLiveStation(SqlDialect::Postgres));
  const LiveStationState& station = row.state;
  QVariantList values{QString::fromStdString(station.station),
                      QString::fromStdString(row.host),
                      QString::fromStdString(row.program),
                      QString::fromStdString(row.version),
                      TextOrNull(station.operatorName),
                      QString::fromStdString(station.profile),
                      QString::fromStdString(UtcTimeText(station.started)),
                      row.stopped ? 1 : 0};
  if (postgres) values << Payload(station.station, nullptr);
  return WriteLiveRow(liveStation, postgres ? POSTGRES : SQLITE, values, error);
}

bool HistoryDatabase::WriteLive(const LiveSlotState& slot, std::string& error) {
  const bool postgres = place.kind == HistoryPlace::Kind::Postgres;
  static const QString SQLITE = UpsertLiveSlot(SqlDialect::Sqlite);
  static const QString POSTGRES = Announced(UpsertLiveSlot(SqlDialect::Postgres));
  // The outcome is kept as its phase's name, the same words the state column uses; a slot without
  // one yet stores NULL.
  std::optional<std::string> outcome;
  if (slot.lastOutcome) outcome = LivePhaseName(*slot.lastOutcome);
  QVariantList values{QString::fromStdString(slot.station),
                      QString::fromStdString(slot.slot),
                      QString::fromLatin1(LivePhaseName(slot.phase)),
                      TextOrNull(slot.port),
                      TextOrNull(slot.imei),
                      TextOrNull(slot.step),
                      TimeOrNull(slot.stepStarted),
                      TimeOrNull(slot.sessionStarted),
                      TextOrNull(outcome),
                      TextOrNull(slot.lastReason)};
  if (postgres) values << Payload(slot.station, &slot.slot);
  return WriteLiveRow(liveSlot, postgres ? POSTGRES : SQLITE, values, error);
}

// Shared by both kinds of live row. The SQL is looked at only when nothing is prepared yet, so a
// given statement member must be passed with the same text each time. Close drops both members,
// and the first write after reopening prepares them anew.
bool HistoryDatabase::WriteLiveRow(std::unique_ptr<QSqlQuery>& prepared, const QString& sql,
                                   const QVariantList& values, std::string& error) {
  if (!HasLiveRows()) {
    error = Fail("cannot be written", {});
    return false;
  }
  if (!prepared) {
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection, false));
    if (!query->prepare(sql)) {
      error = Fail("cannot be written", query->lastError().text());
      return false;
    }
    prepared = std::move(query);
  }
  // Bound by position rather than appended, so a later write replaces the previous row's values in
  // the kept statement.
  for (int i = 0; i < values.size(); ++i) prepared->bindValue(i, values[i]);
  if (!prepared->exec()) {
    error = Fail("did not take a live row", prepared->lastError().text());
    return false;
  }
  // Lets go of the result, on PostgreSQL the row from pg_notify, so that the kept statement holds
  // no cursor or lock until the next write.
  prepared->finish();
  return true;
}

// Goes through the same key list as InsertRecord, one value for each mark. True also covers a
// record whose id was already there, so a caller that is unsure whether a write arrived can repeat
// it.
bool HistoryDatabase::Insert(const HistoryRecord& record, std::string& error) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  static const QString INSERT_SQLITE = InsertRecord(SqlDialect::Sqlite);
  static const QString INSERT_POSTGRES = InsertRecord(SqlDialect::Postgres);
  const QString& sql = place.kind == HistoryPlace::Kind::Sqlite ? INSERT_SQLITE : INSERT_POSTGRES;
  if (!open || !query.prepare(sql)) {
    error = Fail("cannot be written", query.lastError().text());
    return false;
  }
  for (const QString& key : HistoryRecordKeys()) {
    const QJsonValue value = record.value(key);
    // These two are numbers in the JSON and are stored as 64-bit integers, 12.0 as 12; anything
    // that is not a number becomes a NULL of that type.
    if (key == QLatin1String("ms") || key == QLatin1String("seq")) {
      query.addBindValue(value.isDouble() ? QVariant(static_cast<qint64>(value.toDouble()))
                                          : QVariant(QMetaType(QMetaType::LongLong)));
    } else if (key == QLatin1String("steps")) {
      // The steps go into one column as compact JSON text. A missing value or one that is not an
      // array is stored as "[]", not as NULL.
      query.addBindValue(
          QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    } else {
      query.addBindValue(TextOrNull(value));
    }
  }
  if (!query.exec()) {
    error = Fail("did not take a record", query.lastError().text());
    return false;
  }
  return true;
}

// The newest successful record for this IMEI and fingerprint. An empty result means either that
// there is none or that reading failed. Only the error tells them apart, and it is not cleared
// here, so it should be empty on entry.
std::optional<DoneBefore> HistoryDatabase::FindDone(const std::string& imei,
                                                    const std::string& fingerprint,
                                                    std::string& error) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  if (!open || !query.prepare(QString::fromLatin1(SELECT_DONE))) {
    error = Fail("cannot be read", query.lastError().text());
    return std::nullopt;
  }
  query.addBindValue(QString::fromStdString(imei));
  query.addBindValue(QString::fromStdString(fingerprint));
  query.addBindValue(QStringLiteral("ok"));
  if (!query.exec()) {
    error = Fail("cannot be read", query.lastError().text());
    return std::nullopt;
  }
  if (!query.next()) return std::nullopt;
  DoneBefore done;
  done.started = FromUtcText(query.value(0).toString());
  done.station = query.value(1).toString().toStdString();
  if (!query.value(2).isNull()) done.slot = query.value(2).toString().toStdString();
  return done;
}

std::optional<DeviceIdOwner> HistoryDatabase::FindDeviceIdOwner(const std::string& imei,
                                                                const std::string& deviceId,
                                                                std::string& error) {
  // Query's result is judged by the error text alone, and Query does not clear that text. A
  // message left over from an earlier call would therefore hide an owner that was found.
  std::optional<DeviceIdOwner> owner;
  Query(
      QString::fromLatin1(SELECT_DEVICE_ID_OWNER),
      {QString::fromStdString(deviceId), QStringLiteral("ok"), QString::fromStdString(imei)},
      [&owner](QSqlQuery& row) {
        if (owner) return;
        owner = DeviceIdOwner{row.value(0).toString().toStdString(),
                              FromUtcText(row.value(1).toString()),
                              row.value(2).toString().toStdString()};
      },
      error, false);
  return error.empty() ? owner : std::nullopt;
}

// The common path of the reads below: prepares, binds the values in the order of their marks and
// calls each with the query standing on a row. The callback reads the columns and must leave the
// moving to this loop. No row is no failure: each is then not called and the result is true.
bool HistoryDatabase::Query(const QString& sql, const QVariantList& values,
                            const std::function<void(QSqlQuery&)>& each, std::string& error,
                            bool streamed) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  // Forward only: PostgreSQL's driver then streams the rows, so the server sends while the
  // listing is written, instead of holding the whole result in memory first.
  query.setForwardOnly(streamed);
  if (!open || !query.prepare(sql)) {
    error = Fail("cannot be read", query.lastError().text());
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    error = Fail("cannot be read", query.lastError().text());
    return false;
  }
  while (query.next()) each(query);
  return true;
}

namespace {

// The columns of the keys asked for, in a history of `version`. SQLite's driver hands text over
// as UTF-16, which the listing turns back into UTF-8: asked for as bytes, the column's UTF-8 comes
// as it is stored. NULL stays NULL. The names come from the fixed list of keys, never from outside.
QString SelectColumns(const QStringList& keys, int version, HistoryPlace::Kind kind) {
  // The columns come out in the order of the keys, which ReadRow relies on, as it finds them by
  // number and not by name. A column given as the literal NULL is left without the cast.
  QStringList columns;
  for (const QString& key : keys) {
    const QString column = ColumnOf(key, version);
    columns << (kind == HistoryPlace::Kind::Sqlite && column != QLatin1String("NULL")
                    ? QStringLiteral("CAST(%1 AS BLOB)").arg(column)
                    : column);
  }
  return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
         QStringLiteral(" FROM provisioning_records");
}

// Each row of `query` into `row`'s cells for the keys asked for (`cellOf`), handed to `each`.
void ReadRow(QSqlQuery& query, const std::vector<std::size_t>& cellOf, std::uint32_t notAsked,
             HistoryRow& row) {
  // Starts from the bits of the keys that were not selected, then adds a bit for each NULL: cell 3
  // adds 1 << 3 = 8. A null cell's bytes are not cleared and may be an earlier row's, so the bits
  // have to be looked at before the cell.
  row.nulls = notAsked;
  for (std::size_t column = 0; column < cellOf.size(); ++column) {
    const QVariant value = query.value(static_cast<int>(column));
    if (value.isNull()) {
      row.nulls |= 1u << cellOf[column];
    } else if (value.typeId() == QMetaType::QByteArray) {
      row.cells[cellOf[column]] = value.toByteArray();
    } else {
      row.cells[cellOf[column]] = value.toString().toUtf8();
    }
  }
}

}  // namespace

// Lists matching records, newest first, through one row object that is filled again for each
// record; a callback that wants to keep anything must copy it. Cells stand at their key's position
// in the full key list, whether or not that key was selected.
bool HistoryDatabase::List(const HistoryFilter& filter,
                           const std::function<void(const HistoryRow&)>& each, std::string& error,
                           bool everyKey) {
  const QStringList& allKeys = HistoryRecordKeys();
  QStringList keys;
  std::vector<std::size_t> cellOf;  // the row's cell of each column asked for
  std::uint32_t notAsked = 0;
  for (qsizetype i = 0; i < allKeys.size(); ++i) {
    if (everyKey || !BULKY_KEYS.contains(allKeys[i])) {
      keys << allKeys[i];
      // Links the nth selected column to its cell. If the keys at positions 0 and 2 are skipped,
      // column 0 fills cell 1, column 1 fills cell 3, and notAsked is 1 + 4 = 5. The mask has 32
      // bits, which limits how many keys there can be.
      cellOf.push_back(static_cast<std::size_t>(i));
    } else {
      notAsked |= 1u << i;
    }
  }
  QString sql = SelectColumns(keys, version, place.kind);
  QStringList conditions;
  QVariantList values;
  // Adds a condition and its value together, so marks and values stay in step. With an IMEI and
  // failedOnly the query ends in " WHERE imei = ? AND result = ?", with two values in that order.
  const auto where = [&](const char* condition, const QVariant& value) {
    conditions << QString::fromLatin1(condition);
    values << value;
  };
  if (!filter.imei.isEmpty()) where("imei = ?", filter.imei);
  if (!filter.station.isEmpty()) where("station = ?", filter.station);
  // For version 1, "NULL = ?" is true of no row but still takes the value, so the number of marks
  // fits without a special case.
  if (!filter.operatorName.isEmpty()) {
    // A version-1 history names no operator: nothing of it matches.
    where(version < 2 ? "NULL = ?" : "operator = ?", filter.operatorName);
  }
  // since is included and until is not, so periods that meet share no record: one ending at
  // 2026-12-16T00:00:00.000Z still has 2026-12-15T23:59:59.999Z, and midnight falls to the next.
  // Both are compared as text and must have the form of the stored times.
  if (!filter.since.isEmpty()) where("started >= ?", filter.since);
  if (!filter.until.isEmpty()) where("started < ?", filter.until);
  if (filter.failedOnly) where("result = ?", QStringLiteral("failed"));
  if (!conditions.isEmpty()) {
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  }
  // The id settles the order of records with the same start time, so repeated listings agree.
  sql += QStringLiteral(" ORDER BY started DESC, id DESC");
  HistoryRow row;
  row.cells.resize(static_cast<std::size_t>(allKeys.size()));
  return Query(
      sql, values,
      [&](QSqlQuery& query) {
        ReadRow(query, cellOf, notAsked, row);
        each(row);
      },
      error, true);
}

// Hands over the chained records with every key selected, the ones List may leave out included, so
// notAsked is 0. PostgreSQL gets no ORDER BY, and the callback must not count on any order there.
bool HistoryDatabase::ListChains(const QString& station,
                                 const std::function<void(const HistoryRow&)>& each,
                                 std::string& error) {
  const QStringList& keys = HistoryRecordKeys();
  std::vector<std::size_t> cellOf;
  for (qsizetype i = 0; i < keys.size(); ++i) cellOf.push_back(static_cast<std::size_t>(i));
  if (version < 2) return true;  // no chains yet
  QString sql =
      SelectColumns(keys, version, place.kind) + QStringLiteral(" WHERE chain_id IS NOT NULL");
  QVariantList values;
  if (!station.isEmpty()) {
    sql += QStringLiteral(" AND station = ?");
    values << station;
  }
  // The order they were written in, read straight through: the verifier puts each chain in
  // order itself. (SQLite would otherwise walk the chain index, reading the table at random.)
  if (place.kind == HistoryPlace::Kind::Sqlite) sql += QStringLiteral(" ORDER BY rowid");
  HistoryRow row;
  row.cells.resize(static_cast<std::size_t>(keys.size()));
  return Query(
      sql, values,
      [&](QSqlQuery& query) {
        ReadRow(query, cellOf, 0, row);
        each(row);
      },
      error, true);
}

// Counts the records outside any chain and names their stations, for one station or, with an empty
// name, for all. In version 1 there is no chain_id to ask about, so every record counts.
bool HistoryDatabase::CountUnchained(const QString& station, std::int64_t& count,
                                     QStringList& stations, std::string& error) {
  count = 0;
  stations.clear();
  QString where = version < 2 ? QString() : QStringLiteral(" WHERE chain_id IS NULL");
  QVariantList values;
  if (!station.isEmpty()) {
    where += (where.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND")) +
             QStringLiteral(" station = ?");
    values << station;
  }
  // Both queries share this ending and its values, so they speak of the same set of records. With
  // a station it reads " WHERE chain_id IS NULL AND station = ?" or, in version 1, " WHERE station
  // = ?". The second query is skipped when the first fails.
  const QString from = QStringLiteral(" FROM provisioning_records") + where;
  return Query(
             QStringLiteral("SELECT count(*)") + from, values,
             [&count](QSqlQuery& row) { count = row.value(0).toLongLong(); }, error, false) &&
         Query(
             QStringLiteral("SELECT DISTINCT station") + from, values,
             [&stations](QSqlQuery& row) { stations << row.value(0).toString(); }, error, false);
}

// Takes the newest records that have no chain, in List's order but with every key. The limit is
// bound as a value, and since it bounds the result, the rows are not streamed.
bool HistoryDatabase::ListNewestUnchained(std::int64_t limit,
                                          const std::function<void(const HistoryRow&)>& each,
                                          std::string& error) {
  const QStringList& keys = HistoryRecordKeys();
  std::vector<std::size_t> cellOf;
  for (qsizetype i = 0; i < keys.size(); ++i) cellOf.push_back(static_cast<std::size_t>(i));
  const QString sql = SelectColumns(keys, version, place.kind) +
                      QStringLiteral(
                          " WHERE chain_id IS NULL ORDER BY started DESC, id DESC "
                          "LIMIT ?");
  HistoryRow row;
  row.cells.resize(static_cast<std::size_t>(keys.size()));
  return Query(
      sql, {QVariant(static_cast<qlonglong>(limit))},
      [&](QSqlQuery& query) {
        ReadRow(query, cellOf, 0, row);
        each(row);
      },
      error, false);
}

}  // namespace corvel
