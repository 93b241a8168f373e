// The history's tables, written once for SQLite and PostgreSQL: version 2 made from nothing, a
// version-1 history brought to version 2 with its records kept exactly, the records made
// append-only, and what a station's role is granted. Every statement is fixed text; a role's name
// goes in quoted as an identifier, never as SQL.
//
//   corvel_history_schema  version, before_chains (the records a version-1 history held)
//   provisioning_records   one row per record: the record's keys, then `received` (the database's
//                          own UTC time of the write)
//   corvel_history_key     one row: the key check value of the key the history is written with
#pragma once

#include <QString>
#include <QStringList>

namespace corvel {

inline constexpr int HISTORY_SCHEMA_VERSION = 2;

enum class SqlDialect { Sqlite, Postgres };

// Version 2 from nothing, the append-only guard included; the version row last.
QStringList MakeSchemaStatements(SqlDialect dialect);
// Version 1 to 2 in place: new columns (null in the old records), indexes, the key table, the
// guard, and the version row updated with the number of records from before chains.
QStringList MigrateSchemaStatements(SqlDialect dialect);
// PostgreSQL: the guard made again (a dropped trigger restored) and TRUNCATE taken from everyone
// but the owner. Safe to run again.
QStringList GuardStatements();
// PostgreSQL: what a station's role `role` may do and nothing more: connect, read and insert
// records, read the schema, read and insert the key check. `database` and `role` are names.
QStringList GrantStatements(const QString& database, const QString& role);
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
