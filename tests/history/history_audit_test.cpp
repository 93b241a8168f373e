// What makes the history worth an auditor's trust, through the real programs against SQLite and a
// real PostgreSQL server: who did the work, records nobody can change quietly (chains, --verify,
// the append-only guard, the key check), a version-1 history brought forward with its records
// kept, and a station that records with no more rights than recording needs.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "history/history_schema.h"
#include "tests/history/history_fixture.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

// CORVEL_EXAMPLE_PROFILE must expand to a string literal, because QStringLiteral accepts nothing
// else.
const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);

QString Port(const TrackerSimProcess& sim) {
  return QString::fromStdString(sim.PortPath());
}

// Simulated trackers with IMEIs that differ in the last digit: index 0 gives 356938035643800,
// index 1 gives 356938035643801. The index is appended to 14 digits, so the IMEI keeps its 15
// digits only while `count` is 10 or less.
struct Trackers {
  explicit Trackers(int count) {
    for (int i = 0; i < count; ++i) {
      sims.push_back(std::make_unique<TrackerSimProcess>(
          std::vector<std::string>{"--imei", "35693803564380" + std::to_string(i)}));
      // EXPECT rather than ASSERT, since a fatal assertion returns from its function and gtest
      // does not allow that in a constructor. A simulator that fails to start marks the test
      // failed, and the loop goes on.
      EXPECT_TRUE(sims.back()->Started());
    }
  }
  QStringList Ports() const {
    QStringList ports;
    for (const auto& sim : sims) ports << Port(*sim);
    return ports;
  }
  // Owns the simulators, so the Trackers object has to outlive each run that uses its ports.
  std::vector<std::unique_ptr<TrackerSimProcess>> sims;
};

// Runs `sql` as the owner would; false with the server's words when it is refused.
bool Execute(QSqlDatabase& sql, const QString& statement, QString* refusal = nullptr) {
  QSqlQuery query(sql);
  const bool done = query.exec(statement);
  // `refusal` is written only on failure. After a statement that went through it keeps what the
  // caller had in it.
  if (!done && refusal) *refusal = query.lastError().text();
  return done;
}

// The owner working around the append-only guard, as only the owner can.
void DropGuard(HistoryFixture& f, QSqlDatabase& sql) {
  // SQLite has no statement that disables a trigger, so both are dropped by name. PostgreSQL can
  // switch off the table's user triggers in one statement. The guard is not put back, so what
  // follows on this history runs without it.
  if (f.Which() == Backend::Sqlite) {
    for (const char* trigger :
         {"provisioning_records_no_update", "provisioning_records_no_delete"}) {
      // A failed assertion here leaves only this function, not the case that called it. The
      // caller's own asserted UPDATE and DELETE then fail in turn.
      ASSERT_TRUE(Execute(sql, QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger))));
    }
  } else {
    ASSERT_TRUE(
        Execute(sql, QStringLiteral("ALTER TABLE provisioning_records DISABLE TRIGGER USER")));
  }
}

// Gives 0 when the query fails, for instance because the table is missing, and also when the table
// is empty: max() then yields one row holding NULL, which toInt() turns into 0.
int SchemaVersion(HistoryFixture& f, const QString& db) {
  int version = 0;
  f.WithSql(db, [&version](QSqlDatabase& sql) {
    QSqlQuery query(sql);
    if (query.exec(QStringLiteral("SELECT max(version) FROM corvel_history_schema")) &&
        query.next()) {
      version = query.value(0).toInt();
    }
  });
  return version;
}

// The first version's tables and two records, as that version wrote them.
void MakeVersionOne(HistoryFixture& f, const QString& db) {
  f.WithSql(db, [](QSqlDatabase& sql) {
    // Order matters: the tables come before their indexes and rows. The record INSERTs name no
    // columns, so their 15 values must stay in the order of the CREATE TABLE above. One record is
    // complete, the other has no IMEI or device ID, so both shapes go through the migration.
    for (const char* statement : {
             "CREATE TABLE corvel_history_schema (version INTEGER NOT NULL)",
             "CREATE TABLE provisioning_records (id TEXT PRIMARY KEY, started TEXT NOT NULL, ms "
             "BIGINT NOT NULL, station TEXT NOT NULL, slot TEXT, port TEXT NOT NULL, imei TEXT, "
             "device_id TEXT, profile TEXT NOT NULL, fingerprint TEXT NOT NULL, result TEXT NOT "
             "NULL, failed_step TEXT, reason TEXT, steps TEXT NOT NULL, version TEXT NOT NULL)",
             "CREATE INDEX provisioning_records_imei ON provisioning_records (imei, fingerprint)",
             "CREATE INDEX provisioning_records_started ON provisioning_records (started, id)",
             "INSERT INTO corvel_history_schema (version) VALUES (1)",
             "INSERT INTO provisioning_records VALUES ('old-1', '2026-11-02T08:00:00.000Z', 412, "
             "'bench-0', NULL, '/dev/ttyUSB0', '356938035643800', '80571924603', 'p.ini', "
             "'aaaa', 'ok', NULL, NULL, '[{\"ms\":12,\"result\":\"ok\",\"step\":\"read_info\","
             "\"tries\":1}]', '1.1.0')",
             "INSERT INTO provisioning_records VALUES ('old-2', '2026-11-02T08:01:00.000Z', 20012, "
             "'bench-0', 'slot 2', '/dev/ttyUSB1', NULL, NULL, 'p.ini', 'bbbb', 'failed', "
             "'read_info', 'no reply within 20 s', '[]', '1.1.0')",
         }) {
      // The assertion leaves the lambda at the first statement that fails, so the later ones are
      // not tried, but the calling case still carries on.
      ASSERT_TRUE(Execute(sql, QString::fromLatin1(statement))) << statement;
    }
  });
}

// A line that is not a JSON object becomes an empty object and still counts, so a size check alone
// does not prove that the lines parsed.
std::vector<QJsonObject> Lines(const QString& text) {
  std::vector<QJsonObject> objects;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    objects.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
  }
  return objects;
}

// --- the cases ---

void OperatorRecordedAndFiltered(HistoryFixture& f) {
  Trackers trackers(1);
  const QString db = f.NewHistory();
  // Three runs on one tracker: a plain name, one beyond ASCII, and none. The order matters below,
  // where the unnamed run is expected as the newest record. Giving the same tracker the same
  // device ID again is allowed, so --same-device-id is not needed.
  for (const char* name : {"Jane Doe", "Ōmura Ken", ""}) {
    QStringList arguments{"--history", db};
    // The empty entry stands for leaving the option out, not for passing an empty name.
    if (*name != '\0') arguments << QStringLiteral("--operator") << QString::fromUtf8(name);
    arguments << EXAMPLE_PROFILE << trackers.Ports();
    ASSERT_EQ(f.Provision(arguments).exitCode, 0);
  }
  const Outcome refused =
      f.Provision({"--history", db, "--operator", " ", EXAMPLE_PROFILE, trackers.Ports()[0]});
  // A name of blanks only is a usage error, unlike no name at all. The run is refused and leaves
  // no record, which the count of three below confirms.
  EXPECT_EQ(refused.exitCode, 2);
  const Outcome jane =
      f.ListHistory({"--history", db, "--operator", "Jane Doe", "--format", "jsonl"});
  ASSERT_EQ(jane.exitCode, 0) << jane.err.toStdString();
  ASSERT_EQ(Lines(jane.out).size(), 1u);
  // The key stands right after slot, in the line as printed.
  EXPECT_TRUE(jane.out.contains(QStringLiteral("\"slot\":null,\"operator\":\"Jane Doe\",\"port\"")))
      << jane.out.toStdString();
  const Outcome ken = f.ListHistory({"--history", db, "--operator", "Ōmura Ken"});
  // Two line ends: the table's header and the one matching record.
  EXPECT_EQ(ken.out.count(u'\n'), 2) << ken.out.toStdString();
  EXPECT_TRUE(ken.out.section(u'\n', 0, 0).contains(QStringLiteral("slot\toperator\tport")));
  const auto all = f.Records(db);
  ASSERT_EQ(all.size(), 3u);
  // The newest record comes first, so index 0 is the run without --operator. isNull() is false for
  // a key that is absent, so this also proves that the key is present.
  EXPECT_TRUE(all[0].value(QStringLiteral("operator")).isNull()) << "nobody named: null";
  const Outcome csv = f.ListHistory({"--history", db, "--format", "csv"});
  EXPECT_TRUE(csv.out.startsWith(QStringLiteral("id,started,ms,station,slot,operator,port,")));
}

void VerifyNamesEachChangeByTheOwner(HistoryFixture& f) {
  // Two trackers in three runs make six records, numbered 1 to 6 in one chain. The changes below
  // address them by `seq`.
  Trackers trackers(2);
  const QString db = f.NewHistory();
  // The runs share a station and a journal, so they continue one chain instead of starting three.
  // The profile gives both trackers the same device ID, which would be refused without
  // --same-device-id.
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(f.Provision(QStringList{"--history", db, "--station", "bench-1", "--same-device-id",
                                      EXAMPLE_PROFILE} +
                          trackers.Ports())
                  .exitCode,
              0);
  }
  const Outcome clean = f.ListHistory({"--history", db, "--verify"});
  EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();
  EXPECT_EQ(clean.out,
            QStringLiteral("verified: 1 stations, 1 chains, 6 records (0 from before chains), 0 "
                           "faults\n"));

  // Filled inside the callback and used afterwards to build the expected fault lines, since the
  // chain's id is not known beforehand.
  QString chain;
  f.WithSql(db, [&](QSqlDatabase& sql) {
    QString refusal;
    // The guard is tried first, while it is still in place. The same kinds of statement must
    // succeed once DropGuard has run, so what follows tests --verify and not the guard.
    EXPECT_FALSE(
        Execute(sql, QStringLiteral("UPDATE provisioning_records SET result = 'ok'"), &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("append-only"))) << refusal.toStdString();
    EXPECT_FALSE(Execute(sql, QStringLiteral("DELETE FROM provisioning_records")));
    DropGuard(f, sql);
    QSqlQuery query(sql);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT chain_id FROM provisioning_records LIMIT 1")) &&
                query.next());
    chain = query.value(0).toString();
    // Changes one field and leaves the stored chain value alone, so the record no longer agrees
    // with it and is reported as changed.
    ASSERT_TRUE(Execute(sql, QStringLiteral("UPDATE provisioning_records SET device_id = "
                                            "'11111111111' WHERE seq = 2")));
    // Takes a record out of the middle: 3 and 5 remain, and the gap at 4 is what gives the
    // deletion away.
    ASSERT_TRUE(Execute(sql, QStringLiteral("DELETE FROM provisioning_records WHERE seq = 4")));
    // A made-up record in the chain's next place, copied from its last.
    ASSERT_TRUE(Execute(
        sql, QStringLiteral("INSERT INTO provisioning_records (id, started, ms, station, slot, "
                            "operator, port, imei, device_id, profile, fingerprint, result, "
                            "failed_step, reason, steps, version, chain_id, seq, chain) SELECT "
                            "'forged', started, ms, station, slot, operator, port, "
                            "'490154203237518', device_id, profile, fingerprint, result, "
                            "failed_step, reason, steps, version, chain_id, 7, chain FROM "
                            "provisioning_records WHERE seq = 6")));
    // And one with no chain at all.
    ASSERT_TRUE(Execute(
        sql, QStringLiteral("INSERT INTO provisioning_records (id, started, ms, station, port, "
                            "profile, fingerprint, result, steps, version) VALUES ('loose', "
                            "'2026-12-01T10:00:00.000Z', 5, 'bench-1', 'p', 'p.ini', 'f', 'ok', "
                            "'[]', '1.2.0')")));
  });
  const Outcome tampered = f.ListHistory({"--history", db, "--verify"});
  EXPECT_EQ(tampered.exitCode, 1) << tampered.err.toStdString();
  const QString fault = QStringLiteral("FAULT station=bench-1 chain=%1 seq=").arg(chain);
  // Whole lines are compared, up to the line end. A missing record has no id left to show, so it
  // prints as a dash, and so do the chain and seq of the record that never had them.
  for (const QString& line :
       {QStringLiteral("FAULT station=bench-1 chain=- seq=- id=loose: added"),
        fault + QStringLiteral("4 id=-: missing"), fault + QStringLiteral("7 id=forged: added")}) {
    EXPECT_TRUE(tampered.out.contains(line + u'\n')) << tampered.out.toStdString();
  }
  // The id of the changed record was generated by the run, so it is matched by a pattern instead
  // of a fixed text.
  EXPECT_TRUE(tampered.out.contains(
      QRegularExpression(fault + QStringLiteral("2 id=[0-9a-f-]+: changed\n"))))
      << tampered.out.toStdString();
  // Six records less one deleted plus two inserted make 7. Four faults for four changes means that
  // records 3, 5 and 6 are not blamed for what happened beside them.
  EXPECT_TRUE(tampered.out.endsWith(QStringLiteral(
      "verified: 1 stations, 1 chains, 7 records (0 from before chains), 4 faults\n")))
      << tampered.out.toStdString();
  // The station filter limits the check itself: bench-9 has no records, so the faults of bench-1
  // do not affect the exit code.
  const Outcome onlyOther = f.ListHistory({"--history", db, "--verify", "--station", "bench-9"});
  EXPECT_EQ(onlyOther.exitCode, 0) << onlyOther.out.toStdString();

  // Another key, or none: the history cannot be checked, and says so once.
  const QString otherKey = f.Path(QStringLiteral("other.key"));
  QFile key(otherKey);
  ASSERT_TRUE(key.open(QIODevice::WriteOnly));
  // 32 bytes is the length of a real key file, so this key is turned down for its content and not
  // for its size.
  key.write(QByteArray(32, '\x07'));
  key.close();
  // The second path names a file that does not exist. It has to lead to the same error as a wrong
  // key, and checking must not create it.
  for (const QString& given : {otherKey, f.Path(QStringLiteral("no.key"))}) {
    const Outcome wrong = f.ListHistory({"--history", db, "--verify", "--history-key", given});
    EXPECT_EQ(wrong.exitCode, 2) << wrong.out.toStdString();
    EXPECT_EQ(wrong.err.count(QStringLiteral("wrong key")), 1) << wrong.err.toStdString();
    EXPECT_TRUE(wrong.out.isEmpty());
  }
  EXPECT_FALSE(QFile::exists(f.Path(QStringLiteral("no.key")))) << "verifying made a key";
}

// A station that lost its journal (a new machine) starts a new chain; one given another key is
// refused before anything is sent.
void NewChainsAndAnotherKey(HistoryFixture& f) {
  Trackers trackers(1);
  const QString db = f.NewHistory();
  ASSERT_EQ(f.Provision({"--history", db, EXAMPLE_PROFILE, trackers.Ports()[0]}).exitCode, 0);
  // Without the journal the next run cannot go on from the last record, so it opens a second chain
  // in the same history. Two chains of one record each must still verify without a fault.
  QFile::remove(f.Journal());
  ASSERT_EQ(f.Provision({"--history", db, EXAMPLE_PROFILE, trackers.Ports()[0]}).exitCode, 0);
  const Outcome verified = f.ListHistory({"--history", db, "--verify"});
  EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString();
  // The leading space keeps a count such as 12 chains from matching.
  EXPECT_TRUE(verified.out.contains(QStringLiteral(" 2 chains, 2 records ")))
      << verified.out.toStdString();

  const QString otherKey = f.Path(QStringLiteral("other.key"));
  // A simulator of its own, because the one above has already received frames and its output could
  // not show that this run sent none.
  TrackerSimProcess untouched({});
  ASSERT_TRUE(untouched.Started());
  const Outcome refused =
      f.Provision({"--history", db, "--history-key", otherKey, EXAMPLE_PROFILE, Port(untouched)});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("this history was written with another key")))
      << refused.err.toStdString();
  EXPECT_EQ(refused.err.count(QStringLiteral("another key")), 1) << refused.err.toStdString();
  // The one line is there without any frame having arrived. A frame sent by the refused run would
  // add to it.
  EXPECT_EQ(untouched.Lines().size(), 1u) << "a frame was sent";
  EXPECT_EQ(f.Records(db).size(), 2u);
}

void VersionOneBroughtForward(HistoryFixture& f) {
  const QString db = f.NewHistory();
  MakeVersionOne(f, db);
  // Read as it is, never migrated by reading.
  const auto before = f.Records(db);
  ASSERT_EQ(before.size(), 2u);
  // The version 1 table has no `chain` column, yet the listing has to give the key with an
  // explicit null, since isNull() is false for an absent key.
  EXPECT_TRUE(before[0].value(QStringLiteral("chain")).isNull());
  EXPECT_EQ(SchemaVersion(f, db), 1);

  Trackers trackers(1);
  // Succeeds on both backends: on SQLite the run migrates the history itself, on PostgreSQL the
  // tracker is still provisioned while its record stays in the journal.
  const Outcome run = f.Provision({"--history", db, EXAMPLE_PROFILE, trackers.Ports()[0]});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  if (f.Which() == Backend::Postgres) {
    // Only its owner migrates a shared history; meanwhile the record waits.
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("the history needs its owner to run corvel-history --init-server")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("1 record waits"))) << run.err.toStdString();
    EXPECT_EQ(SchemaVersion(f, db), 1);
    // Checked as it is: nothing in it has a chain yet, so nothing is a fault.
    const Outcome unmigrated = f.ListHistory({"--history", db, "--verify"});
    EXPECT_EQ(unmigrated.exitCode, 0) << unmigrated.out.toStdString();
    // Records without a chain are counted apart and cause no fault. Both belong to bench-0, hence
    // one station and no chains.
    EXPECT_EQ(unmigrated.out, QStringLiteral("verified: 1 stations, 0 chains, 2 records (2 from "
                                             "before chains), 0 faults\n"));
    const Outcome init = f.ListHistory({"--init-server", db});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
  }
  EXPECT_EQ(SchemaVersion(f, db), HISTORY_SCHEMA_VERSION);
  const Outcome verified = f.ListHistory({"--history", db, "--verify"});
  EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();
  // The run's own station joins bench-0, and its single record forms the only chain. On PostgreSQL
  // the third record is the one that waited for the set-up.
  EXPECT_EQ(verified.out, QStringLiteral("verified: 2 stations, 1 chains, 3 records (2 from before "
                                         "chains), 0 faults\n"));
  const auto after = f.Records(db);
  ASSERT_EQ(after.size(), 3u);
  // The old records exactly as they were, the new keys null.
  for (std::size_t i = 0; i < 2; ++i) {
    // The new record is expected first, so the old ones have moved one place down. Whole objects
    // are compared, which covers the keys that version 1 did not have.
    EXPECT_EQ(after[i + 1], before[i]);
  }
}

// PostgreSQL: an owner role sets the history up, a station role records and can change nothing.
void StationWithTheLeastRights(HistoryFixture& f) {
  // Roles belong to the whole server and not to one database, so fixed names would collide with
  // those of another run. The eight hex digits follow a letter prefix, which keeps the names valid
  // without quotes.
  const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
  const QString owner = QStringLiteral("owner_") + suffix;
  const QString station = QStringLiteral("station_") + suffix;
  const QString name = QStringLiteral("shared_") + suffix;
  f.WithSql(f.NewHistory(), [&](QSqlDatabase& sql) {
    ASSERT_TRUE(Execute(sql, QStringLiteral("CREATE ROLE %1 LOGIN").arg(owner)));
    ASSERT_TRUE(Execute(sql, QStringLiteral("CREATE ROLE %1 LOGIN").arg(station)));
    // CREATE DATABASE cannot run inside a transaction, so these statements have to be sent one by
    // one on a connection with none open.
    ASSERT_TRUE(Execute(sql, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, owner)));
  });
  const QString asOwner = QStringLiteral("postgresql://%1@/%2").arg(owner, name);
  const QString asStation = QStringLiteral("postgresql://%1@/%2").arg(station, name);
  Trackers trackers(1);
  // Before the owner's set-up the station may not make the tables: its record waits.
  const Outcome early = f.Provision({"--history", asStation, EXAMPLE_PROFILE, trackers.Ports()[0]});
  EXPECT_EQ(early.exitCode, 0) << early.err.toStdString();
  EXPECT_TRUE(early.err.contains(
      QStringLiteral("the history needs its owner to run corvel-history --init-server")))
      << early.err.toStdString();
  const Outcome init = f.ListHistory({"--init-server", asOwner, "--grant", station});
  ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
  const Outcome later =
      f.Provision({"--history", asStation, "--skip-done", EXAMPLE_PROFILE, trackers.Ports()[0]});
  // With --skip-done this run can only skip if the record that waited has been written and can be
  // read by the time it looks, so one run tests writing and reading with the station's rights.
  EXPECT_EQ(later.exitCode, 0) << later.err.toStdString();
  EXPECT_TRUE(later.err.contains(QStringLiteral("every record written")))
      << later.err.toStdString();
  // Done before: the first record is there and readable to the station.
  EXPECT_TRUE(later.out.contains(QStringLiteral("\"result\":\"skipped\"")))
      << later.out.toStdString();
  // The record that waited, and the one for the skipped run, which is recorded as well.
  EXPECT_EQ(f.Records(asStation).size(), 2u);
  f.WithSqlAs(asStation, station, [](QSqlDatabase& sql) {
    for (const char* statement :
         {"UPDATE provisioning_records SET result = 'ok'", "DELETE FROM provisioning_records",
          "TRUNCATE provisioning_records", "DELETE FROM corvel_history_key",
          "UPDATE corvel_history_schema SET version = 1",
          "CREATE TABLE provisioning_notes (text TEXT)"}) {
      QString refusal;
      EXPECT_FALSE(Execute(sql, QString::fromLatin1(statement), &refusal)) << statement;
      // Either barrier will do: the server may refuse for lack of rights before the trigger is
      // reached, or the trigger may refuse. Other errors, such as a misspelt table, fail the test.
      EXPECT_TRUE(refusal.contains(QStringLiteral("permission denied")) ||
                  refusal.contains(QStringLiteral("append-only")))
          << statement << ": " << refusal.toStdString();
    }
  });
  f.WithSqlAs(asOwner, owner, [](QSqlDatabase& sql) {
    EXPECT_FALSE(Execute(sql, QStringLiteral("DELETE FROM provisioning_records")))
        << "the owner goes through the guard too";
  });
  // Set up again: harmless.
  EXPECT_EQ(f.ListHistory({"--init-server", asOwner, "--grant", station}).exitCode, 0);
  // Checking needs no more than the station's own rights.
  const Outcome verified = f.ListHistory({"--history", asStation, "--verify"});
  EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();
}

// --- the table ---

struct AuditCase {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters,
  // digits or underscores.
  const char* name;
  void (*run)(HistoryFixture&);
  // Says whether the case runs on SQLite; the flag after it does the same for PostgreSQL. A case
  // with both set becomes two tests.
  bool sqlite;
  bool postgres;
};

constexpr AuditCase CASES[] = {
    {"OperatorRecordedAndFiltered", OperatorRecordedAndFiltered, true, true},
    {"VerifyNamesEachChangeByTheOwner", VerifyNamesEachChangeByTheOwner, true, true},
    {"NewChainsAndAnotherKey", NewChainsAndAnotherKey, true, true},
    {"VersionOneBroughtForward", VersionOneBroughtForward, true, true},
    {"StationWithTheLeastRights", StationWithTheLeastRights, false, true},
};

struct AuditCaseOn {
  AuditCase which;
  Backend backend;
};

// Four cases run on both backends and one on PostgreSQL alone, so the table expands to nine tests.
std::vector<AuditCaseOn> AllAuditCases() {
  std::vector<AuditCaseOn> all;
  for (const AuditCase& c : CASES) {
    if (c.sqlite) all.push_back({c, Backend::Sqlite});
    if (c.postgres) all.push_back({c, Backend::Postgres});
  }
  return all;
}

// gtest finds this through the argument's namespace, so it must stay beside AuditCaseOn. Without
// it a failing parameter would be printed as raw bytes.
void PrintTo(const AuditCaseOn& c, std::ostream* out) {
  *out << c.which.name << (c.backend == Backend::Sqlite ? " on SQLite" : " on PostgreSQL");
}

class AuditCases : public ::testing::TestWithParam<AuditCaseOn> {};

TEST_P(AuditCases, Run) {
  // Each test builds a fixture of its own for its backend, which is destroyed when the case ends.
  HistoryFixture fixture(GetParam().backend);
  GetParam().which.run(fixture);
}

INSTANTIATE_TEST_SUITE_P(Both, AuditCases, ::testing::ValuesIn(AllAuditCases()),
                         [](const ::testing::TestParamInfo<AuditCaseOn>& info) {
                           // gtest accepts no spaces in a test's name, so PrintTo's wording cannot
                           // be reused here. A full name reads
                           // Both/AuditCases.Run/NewChainsAndAnotherKey_Sqlite.
                           return std::string(info.param.which.name) +
                                  (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

}  // namespace
}  // namespace corvel::testing
