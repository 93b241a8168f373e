// The history's tables, written once for SQLite and PostgreSQL: version 3 made from nothing, a
// version-1 or version-2 history brought to version 3 with its records kept exactly, the records
// made append-only, and what a station's role and a reading role are granted. Every statement is
// fixed text; a role's name goes in quoted as an identifier, never as SQL.
//
//   corvel_history_schema  version, before_chains (the records a version-1 history held)
//   provisioning_records   one row per record: the record's keys, then `received` (the database's
//                          own UTC time of the write)
//   corvel_history_key     one row: the key check value of the key the history is written with
//   corvel_live_stations   version 3: one row per running station, replaced in place
//   corvel_live_slots      version 3: one row per station's slot, replaced in place
#pragma once

#include <QString>
#include <QStringList>

namespace corvel {

inline constexpr int HISTORY_SCHEMA_VERSION = 3;
// The first version with the live tables.
inline constexpr int LIVE_SCHEMA_VERSION = 3;
// PostgreSQL: every write of a live row is announced here (payload: JSON naming the row).
inline constexpr auto LIVE_CHANNEL = "corvel_live";

enum class SqlDialect { Sqlite, Postgres };

// The current version from nothing, the append-only guard included; the version row last.
QStringList MakeSchemaStatements(SqlDialect dialect);
// Version `from` (1 or 2) to the current one in place. From 1: new columns (null in the old
// records), indexes, the key table, the guard, and the number of records from before chains.
// From 2 on: the live tables. The version row last.
QStringList MigrateSchemaStatements(SqlDialect dialect, int from);
// PostgreSQL: the guard made again (a dropped trigger restored) and TRUNCATE taken from everyone
// but the owner. Safe to run again.
QStringList GuardStatements();
// PostgreSQL: what a station's role `role` may do and nothing more: connect, read and insert
// records, read the schema, read and insert the key check, replace the live rows in place.
// `database` and `role` are names.
QStringList GrantStatements(const QString& database, const QString& role);
// PostgreSQL: what a reading role (a live board, an auditor's listing) may do: connect, read the
// records, the schema and the live rows; nothing else.
QStringList ReadGrantStatements(const QString& database, const QString& role);
// A name as a PostgreSQL identifier, quoted ("a ""b""").
QString QuotedIdentifier(const QString& name);

// A record key's column in a history of `version`: the column itself, or NULL for a key the
// version did not have yet.
QString ColumnOf(const QString& key, int version);
// The SQL expression of the database's own time, as UTC text like the records'
// ("...T09:12:44.031Z").
QString ReceivedNow(SqlDialect dialect);

// Serialises the schema's making and migration among the programs reaching one server.
inline constexpr long long SCHEMA_LOCK = 0x636f7276656cLL;  // "corvel"

}  // namespace corvel
