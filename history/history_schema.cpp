/*
 * Produces the SQL text, in the order it must run, that creates, upgrades, guards and opens up the
 * history's tables; nothing here runs a statement. Making a history from nothing and migrating an
 * older one draw on the same helpers for the key table, the guard and the live tables, so both
 * paths arrive at the same definitions of these. Tables come before the triggers and grants that
 * name them. The guard depends on the dialect, while the grants are written for PostgreSQL alone
 * and expect the live tables to exist already.
 */
#include "history/history_schema.h"

namespace corvel {
namespace {

// clang-format off
const QStringList VERSION_2_COLUMNS{
    QStringLiteral("operator TEXT"), QStringLiteral("chain_id TEXT"), QStringLiteral("seq BIGINT"),
    QStringLiteral("chain TEXT"),    QStringLiteral("received TEXT")};
// clang-format on

const QStringList KEYS_FROM_VERSION_2{QStringLiteral("operator"), QStringLiteral("chain_id"),
                                      QStringLiteral("seq"), QStringLiteral("chain")};

// Latin-1 maps each byte to one character, so SQL passed through here must stay ASCII; a UTF-8
// literal would come out garbled.
QString L(const char* text) {
  return QString::fromLatin1(text);
}

// In a migration this must follow the new columns, since the chain index names `chain_id` and
// `seq`. The key table can hold one row only: a second `one = 1` breaks the primary key, and
// another number breaks the CHECK.
QStringList VersionTwoIndexesAndKeyTable() {
  return {
      L("CREATE INDEX provisioning_records_device_id ON provisioning_records (device_id)"),
      L("CREATE INDEX provisioning_records_chain ON provisioning_records (chain_id, seq)"),
      L("CREATE TABLE corvel_history_key (one INTEGER PRIMARY KEY CHECK (one = 1), "
        "key_check TEXT NOT NULL)"),
  };
}

// Not records: replaced in place by the station they name, never chained nor guarded.
QStringList LiveTables() {
  // No foreign key ties a slot to its station, so either row may be written first. The primary
  // keys, `station` and `(station, slot)`, are what a replacing insert finds its conflict by.
  return {
      L("CREATE TABLE corvel_live_stations (station TEXT PRIMARY KEY, host TEXT NOT NULL, "
        "program TEXT NOT NULL, version TEXT NOT NULL, operator TEXT, profile TEXT NOT NULL, "
        "started TEXT NOT NULL, last_seen TEXT NOT NULL, stopped TEXT)"),
      L("CREATE TABLE corvel_live_slots (station TEXT NOT NULL, slot TEXT NOT NULL, "
        "state TEXT NOT NULL CHECK (state IN ('empty', 'working', 'configured', 'failed', "
        "'skipped')), port TEXT, imei TEXT, step TEXT, step_started TEXT, session_started TEXT, "
        "last_outcome TEXT, last_reason TEXT, updated TEXT NOT NULL, PRIMARY KEY (station, slot))"),
  };
}

// Without a WHERE this changes the single row put in at creation; it inserts none if the table is
// empty.
QString SetVersion() {
  return QStringLiteral("UPDATE corvel_history_schema SET version = %1")
      .arg(HISTORY_SCHEMA_VERSION);
}

// Replaced in place: PostgreSQL lets INSERT ... ON CONFLICT DO UPDATE run only with SELECT on
// the columns it finds the conflict by and those it sets, here every one. Nothing more: a station
// deletes no row.
QStringList LiveGrantStatements(const QString& who) {
  // `who` is joined in as it stands, so it must already have been through QuotedIdentifier.
  return {L("GRANT SELECT, INSERT, UPDATE ON corvel_live_stations, corvel_live_slots TO ") + who};
}

// A SQLite trigger answers to one kind of event, so two tables and two events make four triggers.
QStringList SqliteGuard() {
  QStringList statements;
  for (const char* table : {"provisioning_records", "corvel_history_key"}) {
    for (const char* what : {"UPDATE", "DELETE"}) {
      // All three places are filled in one call: `provisioning_records` with UPDATE gives the
      // trigger `provisioning_records_no_update`, BEFORE UPDATE ON `provisioning_records`.
      statements << QStringLiteral(
                        "CREATE TRIGGER %1_no_%2 BEFORE %3 ON %1 BEGIN SELECT RAISE(ABORT, "
                        "'the provisioning history is append-only: %3 refused'); END")
                        .arg(L(table), L(what).toLower(), L(what));
    }
  }
  return statements;
}

QStringList Guard(SqlDialect dialect) {
  return dialect == SqlDialect::Sqlite ? SqliteGuard() : GuardStatements();
}

}  // namespace

QStringList MakeSchemaStatements(SqlDialect dialect) {
  QStringList statements{
      L("CREATE TABLE corvel_history_schema (version INTEGER NOT NULL, "
        "before_chains BIGINT NOT NULL DEFAULT 0)"),
      L("CREATE TABLE provisioning_records ("
        "id TEXT PRIMARY KEY, started TEXT NOT NULL, ms BIGINT NOT NULL, station TEXT NOT NULL, "
        "slot TEXT, operator TEXT, port TEXT NOT NULL, imei TEXT, device_id TEXT, "
        "profile TEXT NOT NULL, fingerprint TEXT NOT NULL, result TEXT NOT NULL, "
        "failed_step TEXT, reason TEXT, steps TEXT NOT NULL, version TEXT NOT NULL, "
        "chain_id TEXT, seq BIGINT, chain TEXT, received TEXT)"),
      L("CREATE INDEX provisioning_records_imei ON provisioning_records (imei, fingerprint)"),
      L("CREATE INDEX provisioning_records_started ON provisioning_records (started, id)"),
  };
  // The guard names the key table, so it follows that table's creation. The live tables get no
  // trigger, as their rows must be updated.
  statements << VersionTwoIndexesAndKeyTable() << Guard(dialect) << LiveTables();
  // `before_chains` is left to its default of 0: a history made new has no records from before
  // chains.
  statements << QStringLiteral("INSERT INTO corvel_history_schema (version) VALUES (%1)")
                    .arg(HISTORY_SCHEMA_VERSION);
  return statements;
}

// The steps add up: from 1 both blocks run, from 2 only the live tables are added. A later version
// needs its own block after these, in ascending order.
QStringList MigrateSchemaStatements(SqlDialect dialect, int from) {
  QStringList statements;
  if (from < 2) {
    // The version row already exists, so a NOT NULL column can only be added with a default.
    statements << L(
        "ALTER TABLE corvel_history_schema ADD COLUMN before_chains BIGINT NOT NULL "
        "DEFAULT 0");
    // One ALTER per column, because SQLite adds a single column per statement.
    for (const QString& column : VERSION_2_COLUMNS) {
      statements << L("ALTER TABLE provisioning_records ADD COLUMN ") + column;
    }
    statements << VersionTwoIndexesAndKeyTable() << Guard(dialect);
    // The guard just made does not cover `corvel_history_schema`, so this update passes. A history
    // of 120 records stores 120 here.
    statements << L(
        "UPDATE corvel_history_schema SET before_chains = "
        "(SELECT count(*) FROM provisioning_records)");
  }
  if (from < LIVE_SCHEMA_VERSION) {
    statements << LiveTables();
    // Stations already granted recording go on publishing without being granted again.
    if (from >= 2 && dialect == SqlDialect::Postgres) {
      // INSERT on `provisioning_records` marks a role as a recording one, so roles that only read
      // gain nothing. The owner and PUBLIC (grantee 0) are passed over, and `quote_ident` keeps
      // unusual role names valid in the built GRANT. From version 1 this is skipped: the key table
      // is new there too, and this block grants nothing on it.
      statements << L(
          "DO $grant$ DECLARE grantee_name text; BEGIN "
          "FOR grantee_name IN SELECT DISTINCT quote_ident(pg_get_userbyid(a.grantee)) "
          "FROM pg_class c, aclexplode(c.relacl) a "
          "WHERE c.relname = 'provisioning_records' AND c.relnamespace = 'public'::regnamespace "
          "AND a.privilege_type = 'INSERT' AND a.grantee <> c.relowner AND a.grantee <> 0 LOOP "
          "EXECUTE 'GRANT SELECT, INSERT, UPDATE ON corvel_live_stations, corvel_live_slots TO ' "
          "|| grantee_name; "
          "END LOOP; END $grant$");
    }
  }
  // Until this runs, the row still shows the old version.
  statements << SetVersion();
  return statements;
}

// The function comes first because the triggers call it. Each trigger is dropped before it is
// created, so a second run does not fail on an existing name. In the last block PUBLIC is spelt
// out as a keyword, since grantee 0 is no role with a name to look up.
QStringList GuardStatements() {
  return {
      L("CREATE OR REPLACE FUNCTION corvel_history_append_only() RETURNS trigger "
        "LANGUAGE plpgsql AS $guard$ BEGIN RAISE EXCEPTION "
        "'the provisioning history is append-only: % on % refused', TG_OP, TG_TABLE_NAME; "
        "END $guard$"),
      L("DROP TRIGGER IF EXISTS provisioning_records_append_only ON provisioning_records"),
      L("CREATE TRIGGER provisioning_records_append_only BEFORE UPDATE OR DELETE ON "
        "provisioning_records FOR EACH ROW EXECUTE FUNCTION corvel_history_append_only()"),
      L("DROP TRIGGER IF EXISTS corvel_history_key_append_only ON corvel_history_key"),
      L("CREATE TRIGGER corvel_history_key_append_only BEFORE UPDATE OR DELETE ON "
        "corvel_history_key FOR EACH ROW EXECUTE FUNCTION corvel_history_append_only()"),
      // Every grantee but the owner loses TRUNCATE, which row triggers cannot see.
      L("DO $revoke$ DECLARE grantee_name text; BEGIN "
        "FOR grantee_name IN SELECT DISTINCT CASE WHEN a.grantee = 0 THEN 'PUBLIC' "
        "ELSE quote_ident(pg_get_userbyid(a.grantee)) END "
        "FROM pg_class c, aclexplode(c.relacl) a "
        "WHERE c.relname IN ('provisioning_records', 'corvel_history_key', "
        "'corvel_history_schema') AND c.relnamespace = 'public'::regnamespace "
        "AND a.privilege_type = 'TRUNCATE' AND a.grantee <> c.relowner LOOP "
        "EXECUTE 'REVOKE TRUNCATE ON provisioning_records, corvel_history_key, "
        "corvel_history_schema FROM ' || grantee_name; "
        "END LOOP; END $revoke$"),
  };
}

// Doubling comes before wrapping, or the outer quotes would be doubled too: a"b becomes "a""b".
// Quoting also stops PostgreSQL folding to lower case, so the name must match the stored one
// letter for letter.
QString QuotedIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// Each REVOKE precedes the grants on its tables: wider rights from before are cleared first, and
// the reverse order would take away what was just given. Rights the role holds through PUBLIC or
// another role are not touched.
QStringList GrantStatements(const QString& database, const QString& role) {
  const QString who = QuotedIdentifier(role);
  return QStringList{
             L("REVOKE ALL ON provisioning_records, corvel_history_key, corvel_history_schema "
               "FROM ") +
                 who,
             L("GRANT CONNECT ON DATABASE ") + QuotedIdentifier(database) + L(" TO ") + who,
             L("GRANT USAGE ON SCHEMA public TO ") + who,
             L("GRANT SELECT, INSERT ON provisioning_records TO ") + who,
             L("GRANT SELECT, INSERT ON corvel_history_key TO ") + who,
             L("GRANT SELECT ON corvel_history_schema TO ") + who,
             L("REVOKE ALL ON corvel_live_stations, corvel_live_slots FROM ") + who,
         } +
         LiveGrantStatements(who);
}

// The revoke covers the key table but no grant gives it back, so a role that used to record ends
// up without the key check as well as without writing.
QStringList ReadGrantStatements(const QString& database, const QString& role) {
  const QString who = QuotedIdentifier(role);
  return {
      L("REVOKE ALL ON provisioning_records, corvel_history_key, corvel_history_schema, "
        "corvel_live_stations, corvel_live_slots FROM ") +
          who,
      L("GRANT CONNECT ON DATABASE ") + QuotedIdentifier(database) + L(" TO ") + who,
      L("GRANT USAGE ON SCHEMA public TO ") + who,
      L("GRANT SELECT ON provisioning_records, corvel_history_schema, corvel_live_stations, "
        "corvel_live_slots TO ") +
          who,
  };
}

// NULL keeps a SELECT's column positions the same for every version: `seq` gives NULL for version
// 1 and `seq` for version 2, where naming the absent column would be an error.
QString ColumnOf(const QString& key, int version) {
  if (version < 2 && KEYS_FROM_VERSION_2.contains(key)) return QStringLiteral("NULL");
  return key;
}

// Both forms give milliseconds and a literal Z. `clock_timestamp()` moves on within a transaction,
// unlike `now()`, and the conversion to UTC keeps the session's time zone out of the text.
QString ReceivedNow(SqlDialect dialect) {
  if (dialect == SqlDialect::Sqlite) return L("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
  return L("to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
}

}  // namespace corvel
