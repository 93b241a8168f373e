#include "history/history_database.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "history/history_files.h"

namespace corvel {
namespace {

constexpr auto SCHEMA_TABLE = "corvel_history_schema";

constexpr auto CREATE_SCHEMA_TABLE =
    "CREATE TABLE corvel_history_schema (version INTEGER NOT NULL)";
constexpr auto CREATE_RECORDS_TABLE =
    "CREATE TABLE provisioning_records ("
    "id TEXT PRIMARY KEY, started TEXT NOT NULL, ms BIGINT NOT NULL, station TEXT NOT NULL, "
    "slot TEXT, port TEXT NOT NULL, imei TEXT, device_id TEXT, profile TEXT NOT NULL, "
    "fingerprint TEXT NOT NULL, result TEXT NOT NULL, failed_step TEXT, reason TEXT, "
    "steps TEXT NOT NULL, version TEXT NOT NULL)";
constexpr auto CREATE_IMEI_INDEX =
    "CREATE INDEX provisioning_records_imei ON provisioning_records (imei, fingerprint)";
constexpr auto CREATE_STARTED_INDEX =
    "CREATE INDEX provisioning_records_started ON provisioning_records (started, id)";
constexpr auto INSERT_VERSION = "INSERT INTO corvel_history_schema (version) VALUES (?)";
constexpr auto SELECT_VERSION = "SELECT max(version) FROM corvel_history_schema";
constexpr auto SELECT_DONE =
    "SELECT started, station, slot FROM provisioning_records "
    "WHERE imei = ? AND fingerprint = ? AND result = ? ORDER BY started DESC LIMIT 1";
const QStringList BULKY_KEYS{QStringLiteral("id"), QStringLiteral("fingerprint"),
                             QStringLiteral("steps"), QStringLiteral("version")};

// Seconds a connection may take before the database counts as gone.
constexpr int CONNECT_TIMEOUT_S = 5;

QString NewConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("corvel-history-%1").arg(next++);
}

// A record's columns are its keys, bound in their order.
const QString& InsertRecord() {
  static const QString SQL = [] {
    const QStringList& keys = HistoryRecordKeys();
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO provisioning_records (") + keys.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
           QStringLiteral(") ON CONFLICT (id) DO NOTHING");
  }();
  return SQL;
}

QVariant TextOrNull(const QJsonValue& value) {
  return value.isString() ? QVariant(value.toString()) : QVariant(QMetaType(QMetaType::QString));
}

bool Run(QSqlQuery& query, const char* sql) {
  return query.exec(QString::fromLatin1(sql));
}

}  // namespace

HistoryDatabase::HistoryDatabase(HistoryPlace where, Use purpose)
    : place(std::move(where)), use(purpose), connection(NewConnectionName()) {}

HistoryDatabase::~HistoryDatabase() {
  Close();
}

std::string HistoryDatabase::Fail(const std::string& what, const QString& detail) const {
  std::string text = "the history " + place.Text().toStdString() + " " + what;
  if (!detail.trimmed().isEmpty()) text += ": " + detail.trimmed().toStdString();
  return text;
}

void HistoryDatabase::Close() {
  if (QSqlDatabase::contains(connection)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connection, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  open = false;
}

bool HistoryDatabase::Connect(Opening opening, std::string& error) {
  const bool sqlite = place.kind == HistoryPlace::Kind::Sqlite;
  const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    error = "Qt's " + driver.toStdString() + " driver is not installed (Debian: " +
            (sqlite ? "libqt6sql6-sqlite" : "libqt6sql6-psql") + ")";
    return false;
  }
  if (sqlite) {
    if (!QFileInfo::exists(place.path)) {
      if (opening == Opening::ExistingOnly) {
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(CONNECT_TIMEOUT_S * 1000));
  } else {
    if (!place.host.isEmpty()) db.setHostName(place.host);
    if (place.port > 0) db.setPort(place.port);
    if (!place.user.isEmpty()) db.setUserName(place.user);
    db.setDatabaseName(place.database);
    QString options = QStringLiteral("connect_timeout=%1").arg(CONNECT_TIMEOUT_S);
    if (use == Use::Recording) {
      options += QStringLiteral(";options='-c statement_timeout=%1'").arg(CONNECT_TIMEOUT_S * 1000);
    }
    db.setConnectOptions(options);
  }
  if (!db.open()) {
    error = Fail("cannot be opened", db.lastError().text());
    return false;
  }
  return true;
}

std::optional<int> HistoryDatabase::SchemaVersion(std::string& error) {
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  QSqlQuery query(db);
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
    if (tables.isEmpty()) return 0;
    if (!tables.contains(QLatin1String(SCHEMA_TABLE))) {
      error = Fail(
          "is an SQLite database of another program (no Corvel history in it): "
          "refused, left as it is",
          {});
      return std::nullopt;
    }
  } else if (!db.tables().contains(QLatin1String(SCHEMA_TABLE))) {
    return 0;
  }
  if (!Run(query, SELECT_VERSION) || !query.next()) {
    error =
        Fail("has no readable schema version: refused, left as it is", query.lastError().text());
    return std::nullopt;
  }
  return query.value(0).toInt();
}

bool HistoryDatabase::MakeSchema(std::string& error) {
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  if (!db.transaction()) {
    error = Fail("cannot be written", db.lastError().text());
    return false;
  }
  QSqlQuery query(db);
  bool made = Run(query, CREATE_SCHEMA_TABLE) && Run(query, CREATE_RECORDS_TABLE) &&
              Run(query, CREATE_IMEI_INDEX) && Run(query, CREATE_STARTED_INDEX);
  if (made) {
    made = query.prepare(QString::fromLatin1(INSERT_VERSION));
    query.addBindValue(HISTORY_SCHEMA_VERSION);
    made = made && query.exec();
  }
  const QString detail = query.lastError().text();
  query.finish();
  if (made && db.commit()) return true;
  db.rollback();
  error = Fail("cannot be given its tables", detail);
  return false;
}

bool HistoryDatabase::Open(Opening opening, std::string& error) {
  Close();
  if (!Connect(opening, error)) {
    Close();
    return false;
  }
  auto version = SchemaVersion(error);
  if (version && *version == 0) {
    if (opening == Opening::ExistingOnly) {
      error = Fail("holds no provisioning history", {});
      Close();
      return false;
    }
    // Another station or process may be making the same tables at this moment: when making
    // them fails, theirs are read instead.
    std::string makeError;
    if (!MakeSchema(makeError)) {
      version = SchemaVersion(error);
      if (version && *version == 0) {
        error = makeError;
        version.reset();
      }
    } else {
      version = HISTORY_SCHEMA_VERSION;
    }
  }
  if (!version) {
    Close();
    return false;
  }
  if (*version > HISTORY_SCHEMA_VERSION) {
    error = Fail("has schema version " + std::to_string(*version) +
                     ", newer than this program knows (" + std::to_string(HISTORY_SCHEMA_VERSION) +
                     "): refused and not written to; use a newer Corvel Config",
                 {});
    Close();
    return false;
  }
  if (place.kind == HistoryPlace::Kind::Sqlite) {
    // Two processes on one file; what the journal keeps needs no full sync here.
    QSqlQuery pragma(QSqlDatabase::database(connection, false));
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  }
  open = true;
  return true;
}

bool HistoryDatabase::Insert(const HistoryRecord& record, std::string& error) {
  QSqlQuery query(QSqlDatabase::database(connection, false));
  if (!open || !query.prepare(InsertRecord())) {
    error = Fail("cannot be written", query.lastError().text());
    return false;
  }
  for (const QString& key : HistoryRecordKeys()) {
    const QJsonValue value = record.value(key);
    if (key == QLatin1String("ms")) {
      query.addBindValue(static_cast<qint64>(value.toDouble()));
    } else if (key == QLatin1String("steps")) {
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

bool HistoryDatabase::List(const HistoryFilter& filter,
                           const std::function<void(const HistoryRow&)>& each, std::string& error,
                           bool everyKey) {
  const QStringList& allKeys = HistoryRecordKeys();
  QStringList keys;
  std::vector<std::size_t> cellOf;  // the row's cell of each column asked for
  for (qsizetype i = 0; i < allKeys.size(); ++i) {
    if (everyKey || !BULKY_KEYS.contains(allKeys[i])) {
      keys << allKeys[i];
      cellOf.push_back(static_cast<std::size_t>(i));
    }
  }
  // The column names come from the fixed list of keys, never from outside. SQLite's driver
  // hands text over as UTF-16, which the listing turns back into UTF-8: asked for as bytes,
  // the column's UTF-8 comes as it is stored. NULL stays NULL.
  QStringList columns = keys;
  if (place.kind == HistoryPlace::Kind::Sqlite) {
    for (QString& column : columns) column = QStringLiteral("CAST(%1 AS BLOB)").arg(column);
  }
  QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM provisioning_records");
  QStringList conditions;
  QVariantList values;
  if (!filter.imei.isEmpty()) {
    conditions << QStringLiteral("imei = ?");
    values << filter.imei;
  }
  if (!filter.station.isEmpty()) {
    conditions << QStringLiteral("station = ?");
    values << filter.station;
  }
  if (!filter.since.isEmpty()) {
    conditions << QStringLiteral("started >= ?");
    values << filter.since;
  }
  if (filter.failedOnly) {
    conditions << QStringLiteral("result = ?");
    values << QStringLiteral("failed");
  }
  if (!conditions.isEmpty()) {
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  }
  sql += QStringLiteral(" ORDER BY started DESC, id DESC");

  QSqlQuery query(QSqlDatabase::database(connection, false));
  // Forward only: PostgreSQL's driver then streams the rows, so the server sends while the
  // listing is written, instead of holding the whole result in memory first.
  query.setForwardOnly(true);
  if (!open || !query.prepare(sql)) {
    error = Fail("cannot be read", query.lastError().text());
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    error = Fail("cannot be read", query.lastError().text());
    return false;
  }
  const std::uint32_t notAsked = everyKey ? 0u : [&] {
    std::uint32_t bits = 0;
    for (qsizetype i = 0; i < allKeys.size(); ++i) {
      if (BULKY_KEYS.contains(allKeys[i])) bits |= 1u << i;
    }
    return bits;
  }();
  HistoryRow row;
  row.cells.resize(static_cast<std::size_t>(allKeys.size()));
  while (query.next()) {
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
    each(row);
  }
  return true;
}

}  // namespace corvel
