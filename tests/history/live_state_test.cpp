// The stations' live rows, through the real programs against SQLite and a real PostgreSQL server:
// what a `corvel-provision --watch` run leaves in them as trackers (tracker-sim) are plugged,
// configured, fail and are pulled out; the announcement a listening connection hears; a history
// of the version before brought forward; the roles' rights; a server that goes away mid-run.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <QVariantMap>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "history/history_schema.h"
#include "tests/history/history_fixture.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
// WatchedStation passes this name to the program and LiveRow filters by it, so both must use the
// same one: a mismatch would leave LiveRow empty and let the waits run out.
// RolesForStationsAndReaders repeats the text inside an SQL literal, which has to change along
// with it.
const QString STATION = QStringLiteral("bench-live");
// Bounds WaitUntil and the wait in Finish. A condition that holds ends its wait early, so the 30
// seconds are spent in full only when something fails to happen.
constexpr int WAIT_MS = 30'000;
// Checks the shape alone: exactly three digits of fraction and a closing Z, so a value with an
// offset such as +00:00 or without milliseconds fails, while an impossible month such as 99 would
// pass.
const QRegularExpression UTC(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));

// Runs the event loop (a listening connection's notifications) until `done` holds, or the wait
// ends; whether it held.
bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    // Looked at only after done() has said no, so a condition that already holds succeeds without
    // any delay. The limit can be overrun by one round: the event loop, the sleep and one more
    // call of done().
    if (waited.elapsed() > WAIT_MS) return false;
    // Notifications from the database driver and state changes of a QProcess arrive through the
    // event loop, so a plain sleep here would leave a condition on them false for the whole wait.
    // The sleep after it keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  return true;
}

// One live row, its columns by name; empty when there is none.
QVariantMap LiveRow(QSqlDatabase& sql, const QString& slot = {}) {
  // An empty `slot` selects the station's table, anything else the slots' table. The second value
  // is bound under the same test, so that the number of bound values matches the placeholders.
  QSqlQuery query(sql);
  query.prepare(
      slot.isEmpty()
          ? QStringLiteral("SELECT * FROM corvel_live_stations WHERE station = ?")
          : QStringLiteral("SELECT * FROM corvel_live_slots WHERE station = ? AND slot = ?"));
  query.addBindValue(STATION);
  if (!slot.isEmpty()) query.addBindValue(slot);
  QVariantMap row;
  // A failed query looks the same as a missing row: an empty map, whose columns all read as null.
  // An isNull() check therefore proves something only beside a check that the row is there, such
  // as one on its state.
  if (!query.exec() || !query.next()) return row;
  for (int i = 0; i < query.record().count(); ++i)
    row[query.record().fieldName(i)] = query.value(i);
  return row;
}

// A station watching a folder of its own, recording into `db`, run as an operator runs it.
class WatchedStation {
 public:
  // `profile`: the profile and what goes with it.
  WatchedStation(const HistoryFixture& f, const QString& db,
                 const QStringList& profile = {"--same-device-id", EXAMPLE_PROFILE})
      : watched(f.Path(QStringLiteral("slots-") + QUuid::createUuid().toString(QUuid::Id128))),
        report(watched + QStringLiteral(".jsonl")) {
    // Made before the program starts, so that the folder is there to be watched. The report lies
    // beside it under the same name plus .jsonl, and so does not turn up among the slots.
    QDir().mkpath(watched);
    process.setProcessEnvironment(f.Environment());
    process.start(QStringLiteral(CORVEL_PROVISION_PATH),
                  QStringList{"--watch", "--watch-dir", watched, "--history", db, "--station",
                              STATION, "--operator", "Jane Doe", "--report", report} +
                      profile);
  }
  ~WatchedStation() {
    // After Finish has seen the process end, there is nothing to do. Otherwise a case returned
    // early or never called Finish: kill() merely sends the signal, and the wait keeps the
    // QProcess from being destroyed while its program still runs.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }

  // Stops early when the program exits, rather than waiting 30 seconds for text that cannot come.
  // WaitUntil is true in that case too, which is why the text is looked for once more at the end.
  bool SaysSo(const QString& text) {
    return WaitUntil([&] {
             // Added to what earlier calls read, so a message that arrives in two pieces is still
             // found, and a message that has been seen once is found again at once.
             err += QString::fromUtf8(process.readAllStandardError());
             return err.contains(text) || process.state() == QProcess::NotRunning;
           }) &&
           err.contains(text);
  }
  bool Ready() { return SaysSo(QStringLiteral("station ready")); }

  // The link's name inside the watched folder is the slot's name, the same one that LiveRow and
  // ReportOf are asked for later. The reference returned stays good until the same slot is plugged
  // again or the station is destroyed.
  TrackerSimProcess& Plug(const QString& slot, std::vector<std::string> args) {
    args.insert(args.end(), {"--quiet", "--link", (watched + u'/' + slot).toStdString()});
    sims[slot] = std::make_unique<TrackerSimProcess>(std::move(args));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(sims[slot]->Started());
    return *sims[slot];
  }
  // The tracker's link goes, then its line: pulled out.
  void Unplug(const QString& slot) { ::kill(sims.at(slot)->Pid(), SIGUSR1); }

  // Reads the file afresh on each call, so it can be polled while the station is still writing. No
  // file yet means no reports. Two finished lines split into three pieces, the last of them empty,
  // hence the check for empty lines.
  std::vector<QJsonObject> Reports() const {
    QFile file(report);
    std::vector<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    }
    return lines;
  }
  // The earliest report wins when a slot has several. With none the object is empty and its values
  // read as empty strings, so a comparison with "ok" or "failed" fails instead of crashing.
  QJsonObject ReportOf(const QString& slot) const {
    for (const QJsonObject& line : Reports()) {
      if (line.value(QStringLiteral("slot")).toString() == slot) return line;
    }
    return {};
  }

  // Ctrl+C: a clean end. The exit status.
  int Finish() {
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    process.waitForFinished(WAIT_MS);
    // Picks up what the program wrote while shutting down. Messages such as "every record written"
    // can be looked for in Err() once this has run.
    err += QString::fromUtf8(process.readAllStandardError());
    // A program that dies of a signal, SIGINT included if it had no handler for it, gives -1 and
    // so cannot be taken for one that ended by itself with status 0 or 1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  // Holds only what SaysSo and Finish have read up to now. Output written after "station ready"
  // appears here once one of them runs again.
  const QString& Err() const { return err; }

 private:
  // The order of these members matters: `report` is built from `watched`, and members are
  // initialised in the order of declaration.
  QString watched;
  QString report;
  QProcess process;
  QString err;
  std::map<QString, std::unique_ptr<TrackerSimProcess>> sims;
};

// What a listening reader learns of the writes: PostgreSQL's announcements on the channel, or
// SQLite's data_version, which moves with every commit another connection makes.
class Listener {
 public:
  // Hears only what is written after it is made, so it has to exist before the write in question.
  // It keeps a reference to the connection, and its handler keeps `this`, so it must stay in place
  // while events of that connection are being run.
  explicit Listener(QSqlDatabase& connection) : sql(connection) {
    if (sql.driverName() == QLatin1String("QPSQL")) {
      EXPECT_TRUE(sql.driver()->subscribeToNotification(QLatin1String(LIVE_CHANNEL)));
      QObject::connect(
          sql.driver(), &QSqlDriver::notification,
          [this](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
            if (channel == QLatin1String(LIVE_CHANNEL)) {
              payloads << QJsonDocument::fromJson(payload.toString().toUtf8()).object();
            }
          });
    } else {
      dataVersion = DataVersion();
    }
  }
  // Whether a write naming `slot` (none: the station's row) was announced since the start.
  bool Heard(const QString& slot = {}) {
    // On SQLite the slot is ignored and nothing is waited for: a commit by any other connection
    // since the start counts. Callers therefore first see the row itself through LiveRow. The
    // starting value is not moved on, so later calls compare with the same one.
    if (sql.driverName() != QLatin1String("QPSQL")) return DataVersion() != dataVersion;
    return WaitUntil([&] {
      return std::any_of(payloads.begin(), payloads.end(), [&](const QJsonObject& payload) {
        QJsonObject expected{{QStringLiteral("station"), STATION}};
        if (!slot.isEmpty()) expected.insert(QStringLiteral("slot"), slot);
        // The whole object has to match. A payload with station and slot does not count as the
        // station's own row, for which just {"station": "bench-live"} is expected. Payloads are
        // kept, so one that came before the call counts as well.
        return payload == expected;
      });
    });
  }

 private:
  qint64 DataVersion() {
    QSqlQuery query(sql);
    return query.exec(QStringLiteral("PRAGMA data_version")) && query.next()
               ? query.value(0).toLongLong()
               : -1;
  }

  QSqlDatabase& sql;
  QList<QJsonObject> payloads;
  qint64 dataVersion = -1;
};

// --- the cases ---

// Trackers plugged into three slots: one configured, one whose IMEI the device-ID map lacks (it
// fails and stays plugged), one that never answers and is pulled out; then Ctrl+C.
void StationRunLeavesItsRows(HistoryFixture& f) {
  const QString db = f.NewHistory();
  const QString map = f.Path(QStringLiteral("ids.csv"));
  QFile ids(map);
  ASSERT_TRUE(ids.open(QIODevice::WriteOnly));
  // The map lists the IMEI of the tracker "good" and not that of "unlisted", whose session
  // therefore fails after its IMEI has been read.
  ids.write("490154203237518,80571924603\n");
  ids.close();
  const QString profile =
      f.ProfileWith(QStringLiteral("device_id = 80571924603"), QStringLiteral(""));
  // These arguments replace the default ones, --same-device-id among them, since here the device
  // IDs are to come from the map.
  WatchedStation station(f, db, {"--device-ids", map, profile});
  ASSERT_TRUE(station.Ready()) << station.Err().toStdString();
  f.WithSql(db, [&](QSqlDatabase& sql) {
    Listener listener(sql);
    // Written by the station's history thread, not before "ready" necessarily.
    ASSERT_TRUE(WaitUntil([&] { return !LiveRow(sql).isEmpty(); }));
    QVariantMap row = LiveRow(sql);
    EXPECT_EQ(row[QStringLiteral("host")].toString(), QSysInfo::machineHostName());
    EXPECT_EQ(row[QStringLiteral("program")].toString(), QStringLiteral("corvel-provision"));
    EXPECT_FALSE(row[QStringLiteral("version")].toString().isEmpty());
    EXPECT_EQ(row[QStringLiteral("operator")].toString(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(row[QStringLiteral("profile")].toString(), QFileInfo(profile).fileName());
    EXPECT_TRUE(UTC.match(row[QStringLiteral("started")].toString()).hasMatch());
    EXPECT_TRUE(UTC.match(row[QStringLiteral("last_seen")].toString()).hasMatch());
    EXPECT_TRUE(row[QStringLiteral("stopped")].isNull());
    const QString firstSeen = row[QStringLiteral("last_seen")].toString();

    // A tracker that never answers holds its session at read_info, so the working row can be
    // examined without racing against the end of the session.
    station.Plug(QStringLiteral("silent"), {"--fault", "silence"});
    ASSERT_TRUE(WaitUntil([&] {
      return LiveRow(sql, QStringLiteral("silent"))[QStringLiteral("state")] ==
             QStringLiteral("working");
    }));
    row = LiveRow(sql, QStringLiteral("silent"));
    EXPECT_EQ(row[QStringLiteral("step")].toString(), QStringLiteral("read_info"));
    EXPECT_TRUE(UTC.match(row[QStringLiteral("step_started")].toString()).hasMatch());
    EXPECT_TRUE(UTC.match(row[QStringLiteral("session_started")].toString()).hasMatch());
    EXPECT_FALSE(row[QStringLiteral("port")].toString().isEmpty());
    EXPECT_TRUE(row[QStringLiteral("imei")].isNull()) << "Read Info has not answered";
    EXPECT_TRUE(row[QStringLiteral("last_outcome")].isNull());
    EXPECT_TRUE(listener.Heard(QStringLiteral("silent")));

    station.Plug(QStringLiteral("good"), {"--imei", "490154203237518"});
    station.Plug(QStringLiteral("unlisted"), {"--imei", "356938035643809"});
    // The two reports are those of "good" and "unlisted". This relies on the session of "silent"
    // being open still: had it ended, its own report would be counted too.
    ASSERT_TRUE(WaitUntil([&] { return station.Reports().size() == 2; }))
        << station.Err().toStdString();
    // The rows follow on the history's thread, a moment after the report lines.
    EXPECT_TRUE(WaitUntil([&] {
      return LiveRow(sql, QStringLiteral("good"))[QStringLiteral("state")] ==
                 QStringLiteral("configured") &&
             LiveRow(sql, QStringLiteral("unlisted"))[QStringLiteral("state")] ==
                 QStringLiteral("failed");
    }));
    row = LiveRow(sql, QStringLiteral("good"));
    EXPECT_EQ(row[QStringLiteral("state")].toString(), QStringLiteral("configured"));
    EXPECT_EQ(row[QStringLiteral("imei")].toString(), QStringLiteral("490154203237518"));
    // The step columns describe a session in progress and are cleared when it ends, whereas the
    // IMEI stays as long as the tracker is plugged in.
    EXPECT_TRUE(row[QStringLiteral("step")].isNull());
    EXPECT_TRUE(row[QStringLiteral("step_started")].isNull());
    EXPECT_EQ(row[QStringLiteral("last_outcome")].toString(), QStringLiteral("configured"));
    EXPECT_TRUE(row[QStringLiteral("last_reason")].isNull());
    row = LiveRow(sql, QStringLiteral("unlisted"));
    const QJsonObject unlisted = station.ReportOf(QStringLiteral("unlisted"));
    EXPECT_EQ(unlisted.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(row[QStringLiteral("state")].toString(), QStringLiteral("failed"));
    EXPECT_EQ(row[QStringLiteral("imei")].toString(), QStringLiteral("356938035643809"));
    EXPECT_EQ(row[QStringLiteral("last_outcome")].toString(), QStringLiteral("failed"));
    EXPECT_EQ(row[QStringLiteral("last_reason")].toString(),
              QStringLiteral("no device ID for IMEI 356938035643809"));
    // The live row and the report have to give the same reason word for word, so that a reader of
    // either is told the same thing.
    EXPECT_EQ(unlisted.value(QStringLiteral("reason")).toString(),
              row[QStringLiteral("last_reason")].toString());

    // Pulled out mid-session: the slot is empty, and says how its last session ended.
    station.Unplug(QStringLiteral("silent"));
    ASSERT_TRUE(WaitUntil([&] {
      return LiveRow(sql, QStringLiteral("silent"))[QStringLiteral("state")] ==
             QStringLiteral("empty");
    }));
    row = LiveRow(sql, QStringLiteral("silent"));
    // A column that does not exist reads as null as well, so one renamed in the schema has to be
    // renamed in this list too.
    for (const char* none : {"port", "imei", "step", "step_started", "session_started"}) {
      EXPECT_TRUE(row[QLatin1String(none)].isNull()) << none;
    }
    EXPECT_EQ(row[QStringLiteral("last_outcome")].toString(), QStringLiteral("failed"));
    EXPECT_EQ(row[QStringLiteral("last_reason")].toString(), QStringLiteral("line lost"));

    // Alive: the station's row is written again while nothing else happens.
    EXPECT_TRUE(WaitUntil(
        [&] { return LiveRow(sql)[QStringLiteral("last_seen")].toString() != firstSeen; }));
    EXPECT_TRUE(listener.Heard());

    // The failures of "unlisted" and "silent" make the status 1 although "good" was configured.
    // The program has ended by the next line, so the row is read there without a wait.
    EXPECT_EQ(station.Finish(), 1) << "a session failed";
    row = LiveRow(sql);
    EXPECT_TRUE(UTC.match(row[QStringLiteral("stopped")].toString()).hasMatch())
        << station.Err().toStdString();
  });
  // The records are the same as ever.
  EXPECT_EQ(f.Records(db).size(), 3u);
}

// A version-2 history (version 3 without its live tables) brought to version 3: on SQLite by the
// next station, on PostgreSQL by its owner only, while the stations go on recording meanwhile.
void VersionTwoBroughtForward(HistoryFixture& f) {
  const QString db = f.NewHistory();
  TrackerSimProcess tracker({"--imei", "490154203237518", "--quiet"});
  ASSERT_TRUE(tracker.Started());
  const QString port = QString::fromStdString(tracker.PortPath());
  ASSERT_EQ(f.Provision({"--history", db, EXAMPLE_PROFILE, port}).exitCode, 0);
  // A failed ASSERT in here leaves the lambda alone: the failure is recorded, but the case goes on
  // after WithSql.
  f.WithSql(db, [](QSqlDatabase& sql) {
    for (const char* statement : {"DROP TABLE corvel_live_stations", "DROP TABLE corvel_live_slots",
                                  "UPDATE corvel_history_schema SET version = 2"}) {
      QSqlQuery query(sql);
      ASSERT_TRUE(query.exec(QString::fromLatin1(statement))) << statement;
    }
  });
  // Gives 0 when the version cannot be read, which equals neither version compared with below, so
  // a failed query cannot pass for a migrated history.
  const auto SchemaVersion = [&] {
    int version = 0;
    f.WithSql(db, [&version](QSqlDatabase& sql) {
      QSqlQuery query(sql);
      if (query.exec(QStringLiteral("SELECT version FROM corvel_history_schema")) && query.next())
        version = query.value(0).toInt();
    });
    return version;
  };
  const auto before = f.Records(db);
  ASSERT_EQ(before.size(), 1u);

  // The same command as before, now on the older schema. Its record must be written on both
  // backends; they differ in whether this run may also bring the schema forward.
  const Outcome run = f.Provision({"--history", db, EXAMPLE_PROFILE, port});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("every record written"))) << run.err.toStdString();
  if (f.Which() == Backend::Postgres) {
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "holds version 2 of the schema: the stations' live state needs its owner to run "
        "corvel-history --init-server; records are written meanwhile")))
        << run.err.toStdString();
    // The run has recorded its tracker and left the schema alone. The next command is what raises
    // the version.
    EXPECT_EQ(SchemaVersion(), 2);
    const Outcome init = f.ListHistory({"--init-server", db});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains(QStringLiteral("schema version 3"))) << init.out.toStdString();
  } else {
    EXPECT_FALSE(run.err.contains(QStringLiteral("live state"))) << run.err.toStdString();
  }
  // From here on both backends are held to the same result, whichever way they reached it. The
  // message expected above spells out version 3, so it has to follow when this constant changes.
  EXPECT_EQ(SchemaVersion(), HISTORY_SCHEMA_VERSION);
  const auto after = f.Records(db);
  ASSERT_EQ(after.size(), 2u);
  // The newer record comes first, so the one from before the change is now at index 1.
  EXPECT_EQ(after[1], before[0]) << "kept exactly";
  const Outcome verified = f.ListHistory({"--history", db, "--verify"});
  EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();
  // One record from each of the two runs makes 2, and both sit in a single chain: bringing the
  // schema forward neither broke the chain nor started another.
  EXPECT_EQ(verified.out, QStringLiteral("verified: 1 stations, 1 chains, 2 records (0 from before "
                                         "chains), 0 faults\n"));
  // A station publishes into it now.
  WatchedStation station(f, db);
  ASSERT_TRUE(station.Ready()) << station.Err().toStdString();
  f.WithSql(db, [](QSqlDatabase& sql) {
    EXPECT_TRUE(WaitUntil([&sql] { return !LiveRow(sql).isEmpty(); }));
  });
}

// Leaves `refusal` untouched on success, so callers that loop declare a new one for each statement
// and never test the text of the previous one.
bool Execute(QSqlDatabase& sql, const QString& statement, QString* refusal = nullptr) {
  QSqlQuery query(sql);
  const bool done = query.exec(statement);
  if (!done && refusal) *refusal = query.lastError().text();
  return done;
}

// PostgreSQL: a station role writes its live rows and changes no record; a reading role reads
// records and live rows and writes nothing.
void RolesForStationsAndReaders(HistoryFixture& f) {
  // PostgreSQL keeps roles for the whole server, not per database, so fixed names would clash with
  // those left by another run. Id128 gives hex digits without braces or hyphens, and eight of them
  // after the underscore form a name that needs no quoting in SQL.
  const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
  const QString owner = QStringLiteral("owner_") + suffix;
  const QString stationRole = QStringLiteral("station_") + suffix;
  const QString reader = QStringLiteral("board_") + suffix;
  const QString name = QStringLiteral("shared_") + suffix;
  f.WithSql(f.NewHistory(), [&](QSqlDatabase& sql) {
    for (const QString& role : {owner, stationRole, reader}) {
      ASSERT_TRUE(Execute(sql, QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
    }
    ASSERT_TRUE(Execute(sql, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, owner)));
  });
  // The database stays the same and the role alone changes, so a difference in what the callers
  // can do comes from their rights.
  const auto as = [&name](const QString& role) {
    return QStringLiteral("postgresql://%1@/%2").arg(role, name);
  };
  const Outcome init =
      f.ListHistory({"--init-server", as(owner), "--grant", stationRole, "--grant-read", reader});
  ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
  EXPECT_TRUE(init.out.contains(reader + QStringLiteral(" may read "))) << init.out.toStdString();
  // The refusal must also leave the reader's rights as they were: the writes tried as the reader
  // further down still have to be denied.
  EXPECT_EQ(f.ListHistory({"--init-server", as(owner), "--grant", reader, "--grant-read", reader})
                .exitCode,
            2)
      << "a role is a station or a reader";
  {
    WatchedStation station(f, as(stationRole));
    ASSERT_TRUE(station.Ready()) << station.Err().toStdString();
    station.Plug(QStringLiteral("good"), {"--imei", "490154203237518"});
    ASSERT_TRUE(WaitUntil([&] { return station.Reports().size() == 1; }));
    // Finish comes before the searches for two reasons: it completes the collected error output,
    // and the clean end fills in `stopped`, which the reader checks next.
    EXPECT_EQ(station.Finish(), 0) << station.Err().toStdString();
    EXPECT_FALSE(station.Err().contains(QStringLiteral("permission denied")))
        << station.Err().toStdString();
  }
  f.WithSqlAs(as(reader), reader, [](QSqlDatabase& sql) {
    const QVariantMap good = LiveRow(sql, QStringLiteral("good"));
    EXPECT_EQ(good[QStringLiteral("state")].toString(), QStringLiteral("configured"));
    EXPECT_FALSE(LiveRow(sql)[QStringLiteral("stopped")].isNull());
    EXPECT_TRUE(Execute(sql, QStringLiteral("SELECT count(*) FROM provisioning_records")));
    EXPECT_TRUE(Execute(sql, QStringLiteral("SELECT version FROM corvel_history_schema")));
    for (const char* statement :
         {"UPDATE corvel_live_slots SET state = 'empty'", "DELETE FROM corvel_live_stations",
          "INSERT INTO corvel_live_slots (station, slot, state, updated) VALUES ('x', 'y', "
          "'empty', 'now')",
          "INSERT INTO provisioning_records (id, started, ms, station, port, profile, "
          "fingerprint, result, steps, version) VALUES ('r', 's', 1, 'x', 'p', 'p', 'f', 'ok', "
          "'[]', 'v')",
          "SELECT key_check FROM corvel_history_key", "TRUNCATE corvel_live_slots"}) {
      QString refusal;
      EXPECT_FALSE(Execute(sql, QString::fromLatin1(statement), &refusal)) << statement;
      // The text is checked as well as the failure, since a misspelt column or table would make a
      // statement fail too and prove nothing about rights.
      EXPECT_TRUE(refusal.contains(QStringLiteral("permission denied")))
          << statement << ": " << refusal.toStdString();
    }
  });
  f.WithSqlAs(as(stationRole), stationRole, [](QSqlDatabase& sql) {
    // Its own rows, replaced in place as the station does it.
    QString refused;
    // The run above left a row for this station and slot, so the insert meets a conflict and goes
    // through the update. That exercises both rights a station needs to replace a row.
    EXPECT_TRUE(Execute(
        sql,
        QStringLiteral("INSERT INTO corvel_live_slots (station, slot, state, updated) VALUES "
                       "('bench-live', 'good', 'empty', 'now') ON CONFLICT (station, slot) "
                       "DO UPDATE SET state = excluded.state"),
        &refused))
        << refused.toStdString();
    // Stations may replace live rows but not delete them, which fits a slot being marked empty
    // when its tracker is pulled out. Either message will do, as a change to the records can be
    // stopped by missing rights or by their append-only rule.
    for (const char* statement :
         {"UPDATE provisioning_records SET result = 'ok'", "DELETE FROM provisioning_records",
          "DELETE FROM corvel_live_slots", "TRUNCATE corvel_live_stations"}) {
      QString refusal;
      EXPECT_FALSE(Execute(sql, QString::fromLatin1(statement), &refusal)) << statement;
      EXPECT_TRUE(refusal.contains(QStringLiteral("permission denied")) ||
                  refusal.contains(QStringLiteral("append-only")))
          << statement << ": " << refusal.toStdString();
    }
  });

  // A history granted before version 3 (version 2: no live tables) brought forward without
  // naming the station again: its role publishes all the same.
  f.WithSqlAs(as(owner), owner, [](QSqlDatabase& sql) {
    // Run as the owner, because a station role may not drop tables. The rights granted on a table
    // disappear with it, so the station's earlier grant does not carry over to the tables made
    // next.
    for (const char* statement : {"DROP TABLE corvel_live_stations", "DROP TABLE corvel_live_slots",
                                  "UPDATE corvel_history_schema SET version = 2"}) {
      ASSERT_TRUE(Execute(sql, QString::fromLatin1(statement))) << statement;
    }
  });
  ASSERT_EQ(f.ListHistory({"--init-server", as(owner)}).exitCode, 0);
  WatchedStation station(f, as(stationRole));
  ASSERT_TRUE(station.Ready()) << station.Err().toStdString();
  f.WithSqlAs(as(stationRole), stationRole, [](QSqlDatabase& sql) {
    // The tables were dropped and made anew after the first station had ended, so a row found here
    // was written by this one under its renewed rights.
    EXPECT_TRUE(WaitUntil([&sql] { return !LiveRow(sql).isEmpty(); }));
  });
}

// PostgreSQL stopped while the station works: trackers are still configured, their records wait
// in the journal, and the rows catch up once the server is back.
void ServerStoppedMidRun(HistoryFixture& f) {
  const QString db = f.NewHistory();
  WatchedStation station(f, db);
  ASSERT_TRUE(station.Ready()) << station.Err().toStdString();
  station.Plug(QStringLiteral("first"), {"--imei", "490154203237518"});
  // The report shows that the first session is over, not that its record has reached the server.
  // The count at the end holds either way.
  ASSERT_TRUE(WaitUntil([&] { return station.Reports().size() == 1; }));
  ASSERT_TRUE(SharedPostgres().Stop());
  station.Plug(QStringLiteral("second"), {"--imei", "356938035643809"});
  ASSERT_TRUE(WaitUntil([&] { return station.Reports().size() == 2; }))
      << station.Err().toStdString();
  // Success is "ok" in the report and "configured" in the live row. The report is checked while
  // the server is down, the row once it is back.
  EXPECT_EQ(station.ReportOf(QStringLiteral("second")).value(QStringLiteral("result")).toString(),
            QStringLiteral("ok"));
  ASSERT_TRUE(SharedPostgres().StartAgain());
  f.WithSql(db, [](QSqlDatabase& sql) {
    EXPECT_TRUE(WaitUntil([&sql] {
      return LiveRow(sql, QStringLiteral("second"))[QStringLiteral("state")] ==
             QStringLiteral("configured");
    }));
  });
  // An outage alone does not make the run a failure: both sessions succeeded, so the status is 0,
  // and the two records, one from before the stop and one from during it, must both have arrived.
  EXPECT_EQ(station.Finish(), 0) << station.Err().toStdString();
  EXPECT_TRUE(station.Err().contains(QStringLiteral("every record written")))
      << station.Err().toStdString();
  EXPECT_EQ(f.Records(db).size(), 2u);
}

// --- the table ---

struct LiveCase {
  // Becomes part of the test's name, for which GoogleTest accepts only ASCII letters, digits and
  // underscores.
  const char* name;
  void (*run)(HistoryFixture&);
  bool sqlite;
  bool postgres;
};

// A case runs only if it is listed here. The last two are for PostgreSQL alone, since SQLite has
// neither roles nor a server that could be stopped.
constexpr LiveCase CASES[] = {
    {"StationRunLeavesItsRows", StationRunLeavesItsRows, true, true},
    {"VersionTwoBroughtForward", VersionTwoBroughtForward, true, true},
    {"RolesForStationsAndReaders", RolesForStationsAndReaders, false, true},
    {"ServerStoppedMidRun", ServerStoppedMidRun, false, true},
};

struct LiveCaseOn {
  LiveCase which;
  Backend backend;
};

// Makes one entry for each backend a case is marked for: two cases on both and two on PostgreSQL
// give six tests. A case with neither mark would silently not run.
std::vector<LiveCaseOn> AllLiveCases() {
  std::vector<LiveCaseOn> all;
  for (const LiveCase& c : CASES) {
    if (c.sqlite) all.push_back({c, Backend::Sqlite});
    if (c.postgres) all.push_back({c, Backend::Postgres});
  }
  return all;
}

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of LiveCaseOn.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const LiveCaseOn& c, std::ostream* out) {
  *out << c.which.name << (c.backend == Backend::Sqlite ? " on SQLite" : " on PostgreSQL");
}

class LiveCases : public ::testing::TestWithParam<LiveCaseOn> {};

TEST_P(LiveCases, Run) {
  HistoryFixture fixture(GetParam().backend);
  GetParam().which.run(fixture);
}

INSTANTIATE_TEST_SUITE_P(Both, LiveCases, ::testing::ValuesIn(AllLiveCases()),
                         [](const ::testing::TestParamInfo<LiveCaseOn>& info) {
                           // The suffix is needed because test names must be unique and a case can
                           // appear twice, as in StationRunLeavesItsRows_Sqlite and
                           // StationRunLeavesItsRows_Postgres.
                           return std::string(info.param.which.name) +
                                  (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

}  // namespace
}  // namespace corvel::testing
