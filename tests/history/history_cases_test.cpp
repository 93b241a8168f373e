// The history's behaviour, one table of cases run against SQLite and against a real PostgreSQL
// server: mostly through the real programs (corvel-provision against tracker-sim, then
// corvel-history), in-process where the database must go away at a chosen moment.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <memory>

#include "history/history.h"
#include "history/history_database.h"
#include "history/history_record.h"
#include "tests/history/history_fixture.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
const QString IMEI = QStringLiteral("490154203237518");
// 64 lower-case hex digits, the form that ExpectWellFormed demands, so records made in-process
// pass the same check as those from real runs.
const std::string FINGERPRINT(64, 'a');

QString Port(const TrackerSimProcess& sim) {
  return QString::fromStdString(sim.PortPath());
}

std::vector<QJsonObject> JsonLines(const QString& text) {
  std::vector<QJsonObject> objects;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    objects.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
  }
  return objects;
}

// Takes the list by value, so the caller's own order is left as it was.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// A file that cannot be opened gives the same empty result as an empty one. Callers that need the
// file to exist have to check its size or content.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every record has exactly the keys, its id once, its time in UTC with milliseconds.
void ExpectWellFormed(const std::vector<QJsonObject>& records) {
  static const QRegularExpression UTC(
      QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
  static const QRegularExpression HEX(QStringLiteral("^[0-9a-f]{64}$"));
  // Ids are collected in a set, where a repeat disappears: three records with two distinct ids
  // give a size of 2 and fail the comparison below. An empty listing passes every check here, so
  // callers test the number of records themselves.
  QSet<QString> ids;
  for (const QJsonObject& record : records) {
    // Both sides are sorted because QJsonObject returns its keys in alphabetical order, while
    // HistoryRecordKeys() has the order of the listing's columns.
    EXPECT_EQ(Sorted(record.keys()), Sorted(HistoryRecordKeys()));
    EXPECT_TRUE(UTC.match(record.value(QStringLiteral("started")).toString()).hasMatch());
    EXPECT_TRUE(HEX.match(record.value(QStringLiteral("fingerprint")).toString()).hasMatch());
    ids.insert(record.value(QStringLiteral("id")).toString());
  }
  EXPECT_EQ(ids.size(), static_cast<qsizetype>(records.size())) << "an id twice";
}

// A finished session's record, as a run makes it.
SessionRecord Finished(const std::string& port, const std::string& station) {
  TrackerReport report;
  report.port = port;
  report.imei = IMEI.toStdString();
  report.ok = true;
  report.steps = {{"read_info", true, 1, std::chrono::milliseconds(12)}};
  report.ms = std::chrono::milliseconds(12);
  report.started = std::chrono::system_clock::now();
  // `report` is moved from here, so everything it should carry has to be set before this line.
  return MakeSessionRecord(std::move(report), RecordStamp{station, "example-profile.ini", {}},
                           FINGERPRINT, std::nullopt);
}

// --- the cases ---

void RecordsAndTheirKeys(HistoryFixture& f) {
  TrackerSimProcess good({"--imei", IMEI.toStdString()});
  // This tracker never answers, so its session fails at the first step. One run thus yields a
  // complete record and one with most of its optional fields null.
  TrackerSimProcess silent({"--fault", "silence"});
  ASSERT_TRUE(good.Started() && silent.Started());
  const QString db = f.NewHistory();
  // A station name beyond ASCII: the listing hands each text over as the bytes it stored.
  const QString station = QStringLiteral("Prüfstand-1");
  const Outcome run = f.Provision({"--history", db, "--station", station, "--same-device-id",
                                   EXAMPLE_PROFILE, Port(good), Port(silent)});
  // One failed tracker makes the exit code 1, although the other one succeeded. Both records are
  // still written.
  ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral(": every record written"))) << run.err.toStdString();

  const auto records = f.Records(db);
  ASSERT_EQ(records.size(), 2u);
  ExpectWellFormed(records);
  for (const QJsonObject& record : records) {
    EXPECT_EQ(record.value(QStringLiteral("station")).toString(), station);
    // No slot was named. isNull() is false for an absent key, so this also demands that the key is
    // there.
    EXPECT_TRUE(record.value(QStringLiteral("slot")).isNull());
    EXPECT_EQ(record.value(QStringLiteral("profile")).toString(),
              QStringLiteral("example-profile.ini"));
    // The password values of the profile appear nowhere.
    const QByteArray text = QJsonDocument(record).toJson();
    EXPECT_FALSE(text.contains("246810") || text.contains("example-only"));
  }
  // The two sessions may end in either order, so the records are found by their result and not by
  // position.
  const auto ok = std::find_if(records.begin(), records.end(), [](const QJsonObject& r) {
    return r.value(QStringLiteral("result")).toString() == QLatin1String("ok");
  });
  const auto failed = std::find_if(records.begin(), records.end(), [](const QJsonObject& r) {
    return r.value(QStringLiteral("result")).toString() == QLatin1String("failed");
  });
  ASSERT_TRUE(ok != records.end() && failed != records.end());
  EXPECT_EQ(ok->value(QStringLiteral("imei")).toString(), IMEI);
  EXPECT_EQ(ok->value(QStringLiteral("device_id")).toString(), QStringLiteral("80571924603"));
  EXPECT_EQ(ok->value(QStringLiteral("port")).toString(), Port(good));
  EXPECT_EQ(ok->value(QStringLiteral("steps")).toArray().size(), 13);
  EXPECT_TRUE(ok->value(QStringLiteral("failed_step")).isNull());
  EXPECT_TRUE(failed->value(QStringLiteral("imei")).isNull());
  // The run stopped at read_info, before the device ID was sent. A value here would claim that the
  // tracker had received it.
  EXPECT_TRUE(failed->value(QStringLiteral("device_id")).isNull()) << "never sent";
  EXPECT_EQ(failed->value(QStringLiteral("failed_step")).toString(), QStringLiteral("read_info"));
  EXPECT_FALSE(failed->value(QStringLiteral("reason")).toString().isEmpty());

  // The key and an SQLite history are the owner's alone.
  EXPECT_EQ(FileBytes(f.KeyFile()).size(), 32);
  // Qt's permission flags use one hex digit for each class of user, so 0x0077 covers read, write
  // and execute for group and others. It is not an octal mode.
  EXPECT_EQ(QFileInfo(f.KeyFile()).permissions() & 0x0077, 0);
  if (f.Which() == Backend::Sqlite) {
    EXPECT_EQ(QFileInfo(db).permissions() & 0x0077, 0);
    // SQLite's write-ahead log can hold pages that have not reached the main file yet, so both are
    // searched. When there is no log, FileBytes adds nothing.
    const QByteArray bytes = FileBytes(db) + FileBytes(db + QStringLiteral("-wal"));
    EXPECT_FALSE(bytes.contains("246810") || bytes.contains("example-only"));
  }
  const Outcome csv = f.ListHistory({"--history", db, "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 0);
  EXPECT_EQ(csv.out.section(u'\n', 0, 0), HistoryRecordKeys().join(u','));
  // The header and two records. A line break inside a field would raise the count.
  EXPECT_EQ(csv.out.count(u'\n'), 3);
  const Outcome onlyFailed = f.ListHistory({"--history", db, "--failed", "--format", "jsonl"});
  EXPECT_EQ(JsonLines(onlyFailed.out).size(), 1u);
  const Outcome byImei = f.ListHistory({"--history", db, "--imei", IMEI, "--format", "jsonl"});
  EXPECT_EQ(JsonLines(byImei.out).size(), 1u);
  // A date after every record: an empty selection is a success, not an error.
  const Outcome later = f.ListHistory({"--history", db, "--since", "2999-01-01"});
  EXPECT_EQ(later.exitCode, 0);
  EXPECT_EQ(later.out.count(u'\n'), 1) << "the table's header only";
}

void SkipDoneWithTheSameAndAChangedPassword(HistoryFixture& f) {
  TrackerSimProcess sim({"--imei", IMEI.toStdString()});
  ASSERT_TRUE(sim.Started());
  const QString db = f.NewHistory();
  // The same profile with only the password changed, so a difference in the outcome can come from
  // nothing else.
  const QString changed = f.ProfileWith(QStringLiteral("device_password = 246810"),
                                        QStringLiteral("device_password = 135790"));
  // What one run is given and what it must report.
  struct Round {
    QString profile;
    bool skipDone;
    QString result;
    int steps;
    bool saysDoneBefore;
  };
  // The rounds build on each other and cannot be reordered. The first finds no earlier record and
  // does all 13 steps, the second finds the first and stops after one. The third has another
  // password, so the earlier success does not count for it. The fourth repeats the first without
  // --skip-done, so it does the work again but mentions the earlier time.
  const Round rounds[] = {
      {EXAMPLE_PROFILE, true, QStringLiteral("ok"), 13, false},
      {EXAMPLE_PROFILE, true, QStringLiteral("skipped"), 1, false},
      {changed, true, QStringLiteral("ok"), 13, false},
      {EXAMPLE_PROFILE, false, QStringLiteral("ok"), 13, true},
  };
  QStringList fingerprints;
  for (const Round& round : rounds) {
    QStringList arguments{"--history", db, "--station", "bench-2"};
    if (round.skipDone) arguments << QStringLiteral("--skip-done");
    arguments << round.profile << Port(sim);
    const Outcome run = f.Provision(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto reports = JsonLines(run.out);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value(QStringLiteral("result")).toString(), round.result);
    EXPECT_EQ(reports[0].value(QStringLiteral("steps")).toArray().size(), round.steps);
    EXPECT_EQ(run.err.contains(QStringLiteral("given to this tracker before")),
              round.saysDoneBefore)
        << run.err.toStdString();
    if (round.saysDoneBefore) {
      EXPECT_TRUE(run.err.contains(QStringLiteral("at bench-2")));
    }
    // The front record is the newest, so this is the one the current round has just written.
    fingerprints << f.Records(db).front().value(QStringLiteral("fingerprint")).toString();
  }
  EXPECT_EQ(fingerprints[0], fingerprints[1]) << "skipped: the same settings";
  EXPECT_NE(fingerprints[0], fingerprints[2]) << "a changed password changes the fingerprint";
  EXPECT_EQ(fingerprints[0], fingerprints[3]);
  // The skipped round leaves a record too.
  EXPECT_EQ(f.Records(db).size(), 4u);
}

// The database goes away after the start and comes back: nothing waits on it, nothing is lost,
// nothing is written twice.
void ServerStoppedMidRunAndStartedAgain(HistoryFixture& f) {
  const QString db = f.NewHistory();
  HistoryOptions options;
  options.db = db;
  options.station = QStringLiteral("bench-3");
  options.keyFile = f.KeyFile();
  options.journal = f.Journal();
  std::string error;
  // Opened while the server is still running; the case is about losing the database after a good
  // start.
  auto history = History::Open(options, error);
  ASSERT_TRUE(history) << error;
  // An upper limit on how long Finish may block, so an unreachable server cannot hang the test.
  constexpr std::chrono::milliseconds WAIT{10'000};

  ASSERT_TRUE(SharedPostgres().Stop());
  bool journaled = false;
  history->Record(Finished("/dev/ttyUSB0", "bench-3"),
                  [&](const SessionRecord&) { journaled = true; });
  // Checked straight after Record returns, before Finish: the callback must have run by then, even
  // with the server down. That is why it can safely set a local variable by reference.
  EXPECT_TRUE(journaled);
  history->Finish(WAIT);
  // Finish gives up on the database but keeps the record, which still counts as waiting.
  EXPECT_EQ(history->Waiting(), 1u);

  ASSERT_TRUE(SharedPostgres().StartAgain());
  // The same History object goes on being used after Finish and after the outage. No reopening is
  // needed for it to reach the server again.
  history->Record(Finished("/dev/ttyUSB1", "bench-3"), {});
  history->Finish(WAIT);
  EXPECT_EQ(history->Waiting(), 0u) << "the first record went with the next";

  // A run that ends while the database is away leaves its record in the journal; the next
  // corvel-history writes it, once.
  ASSERT_TRUE(SharedPostgres().Stop());
  history->Record(Finished("/dev/ttyUSB2", "bench-3"), {});
  history->Finish(WAIT);
  EXPECT_EQ(history->Waiting(), 1u);
  // Destroyed while the server is still down, so the journal alone carries the third record over
  // to the next program.
  history.reset();
  ASSERT_TRUE(SharedPostgres().StartAgain());
  // The first listing writes the record that waited and the second must find nothing left to
  // write. A replay that did not mark its work would show ttyUSB2 twice.
  for (int listing = 0; listing < 2; ++listing) {
    const auto records = f.Records(db);
    ExpectWellFormed(records);
    QStringList ports;
    for (const QJsonObject& record : records)
      ports << record.value(QStringLiteral("port")).toString();
    EXPECT_EQ(Sorted(ports), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"}));
  }
}

// Two provisioning programs start on a history that does not exist yet, so they compete first to
// create the schema and then to add their records.
void TwoWritersAtOnce(HistoryFixture& f) {
  std::vector<std::unique_ptr<TrackerSimProcess>> sims;
  for (int i = 0; i < 6; ++i) {
    sims.push_back(std::make_unique<TrackerSimProcess>(std::vector<std::string>{}));
    ASSERT_TRUE(sims.back()->Started());
  }
  const QString db = f.NewHistory();  // made by whichever writer comes first
  QProcess writers[2];
  for (int w = 0; w < 2; ++w) {
    // Both writers get the fixture's environment, so they run with the same settings.
    writers[w].setProcessEnvironment(f.Environment());
    QStringList arguments{"--history",        db,
                          "--station",        QStringLiteral("station-%1").arg(w),
                          "--same-device-id", EXAMPLE_PROFILE};
    // Splits the six simulators: writer 0 takes 0 to 2, writer 1 takes 3 to 5 (1 * 3 + 2 = 5). No
    // port is used by both.
    for (int i = 0; i < 3; ++i) arguments << Port(*sims[static_cast<std::size_t>(w * 3 + i)]);
    // start() does not wait for the program to end, so the second writer is launched while the
    // first is at work. Waiting inside this loop would run them one after the other.
    writers[w].start(QStringLiteral(CORVEL_PROVISION_PATH), arguments);
  }
  for (QProcess& writer : writers) {
    ASSERT_TRUE(writer.waitForFinished(90'000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
  }
  const auto records = f.Records(db);
  ExpectWellFormed(records);
  ASSERT_EQ(records.size(), 6u);
  int first = 0;
  for (const QJsonObject& record : records) {
    // The comparison adds 1 or 0, so this counts the records of station-0. With six in total, 3
    // means that neither writer lost one.
    first += record.value(QStringLiteral("station")).toString() == QLatin1String("station-0");
  }
  EXPECT_EQ(first, 3);
}

void NewerSchemaRefused(HistoryFixture& f) {
  TrackerSimProcess sim({});
  ASSERT_TRUE(sim.Started());
  const QString db = f.NewHistory();
  // An ordinary run first, so the history is valid in everything but the version raised below, and
  // holds one record to compare with at the end.
  ASSERT_EQ(f.Provision({"--history", db, EXAMPLE_PROFILE, Port(sim)}).exitCode, 0);
  f.WithSql(db, [](QSqlDatabase& sql) {
    QSqlQuery query(sql);
    ASSERT_TRUE(query.prepare(QStringLiteral("UPDATE corvel_history_schema SET version = ?")));
    // One above the version this build knows, so the case keeps its meaning when the constant is
    // raised.
    query.addBindValue(HISTORY_SCHEMA_VERSION + 1);
    ASSERT_TRUE(query.exec());
  });
  TrackerSimProcess untouched({});
  ASSERT_TRUE(untouched.Started());
  const Outcome run = f.Provision({"--history", db, EXAMPLE_PROFILE, Port(untouched)});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("newer than this program knows")))
      << run.err.toStdString();
  // Refused before any session began, so there is no report line.
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(untouched.Lines().size(), 1u) << "a frame was sent";
  // Reading is refused as well: the listing does not try to make sense of a schema it does not
  // know.
  const Outcome listed = f.ListHistory({"--history", db});
  EXPECT_EQ(listed.exitCode, 2);
  EXPECT_TRUE(listed.err.contains(QStringLiteral("newer"))) << listed.err.toStdString();
  f.WithSql(db, [](QSqlDatabase& sql) {
    QSqlQuery query(sql);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM provisioning_records")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1) << "written to";
  });
}

// The password is tried in the user part without a host, in the user part with host and port, and
// as a query parameter, since a check of one form alone would let the others through.
void PasswordInTheDbString(HistoryFixture& f) {
  const QString secret = QStringLiteral("s3cret-pw");
  const QString strings[] = {
      QStringLiteral("postgresql://postgres:%1@/corvel").arg(secret),
      QStringLiteral("postgresql://postgres:%1@localhost:5432/corvel").arg(secret),
      QStringLiteral("postgresql:///corvel?password=%1").arg(secret),
  };
  for (const QString& db : strings) {
    // /dev/null is no tracker. It serves as a port because the run has to end at the DB string,
    // before a port matters.
    const Outcome runs[] = {f.Provision({"--history", db, EXAMPLE_PROFILE, "/dev/null"}),
                            f.ListHistory({"--history", db})};
    for (const Outcome& run : runs) {
      EXPECT_EQ(run.exitCode, 2) << db.toStdString();
      // The message has to name all three other ways of supplying the password, so the user is not
      // left with a bare refusal.
      EXPECT_TRUE(run.err.contains(QStringLiteral(".pgpass")) &&
                  run.err.contains(QStringLiteral("PGPASSWORD")) &&
                  run.err.contains(QStringLiteral("service file")))
          << run.err.toStdString();
      EXPECT_FALSE(run.err.contains(secret)) << "the password was shown";
    }
  }
}

void ForeignFileRefused(HistoryFixture& f) {
  const QString foreignDb = f.Path(QStringLiteral("other-program.sqlite"));
  // A sound SQLite database that belongs to something else. It opens without error, so only its
  // tables can show that it is no history.
  f.WithSql(foreignDb, [](QSqlDatabase& sql) {
    QSqlQuery query(sql);
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
  });
  struct Content {
    QString path;
    QByteArray bytes;  // written first when not empty
  };
  // The 15 characters and the NUL form the 16-byte header of an SQLite file. With 4080 filler
  // bytes the file has 4096, so it looks like a database at first glance but has no valid content.
  // The NUL is appended separately because the constructor stops at the end of the C string.
  QByteArray damaged("SQLite format 3");
  damaged.append('\0');
  damaged.append(QByteArray(4080, '\x5a'));
  const Content contents[] = {
      {f.Path(QStringLiteral("notes.txt")), QByteArray("not a database\n")},
      {f.Path(QStringLiteral("damaged.sqlite")), damaged},
      {foreignDb, {}},
  };
  for (const Content& content : contents) {
    // The foreign database was made above and has no bytes here, so it is not overwritten.
    if (!content.bytes.isEmpty()) {
      QFile file(content.path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // `file` closes at the end of this block, which flushes it before FileBytes takes the copy
      // to compare with.
      file.write(content.bytes);
    }
    const QByteArray before = FileBytes(content.path);
    TrackerSimProcess sim({});
    ASSERT_TRUE(sim.Started());
    const Outcome run = f.Provision({"--history", content.path, EXAMPLE_PROFILE, Port(sim)});
    EXPECT_EQ(run.exitCode, 2) << content.path.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("refused, left as it is")))
        << run.err.toStdString();
    EXPECT_EQ(sim.Lines().size(), 1u) << "a frame was sent";
    EXPECT_EQ(f.ListHistory({"--history", content.path}).exitCode, 2);
    // Covers both programs, since the listing has tried the file as well by now.
    EXPECT_EQ(FileBytes(content.path), before) << "overwritten";
  }
  // And a history that is not there is reported, not made.
  const QString missing = f.Path(QStringLiteral("missing.sqlite"));
  EXPECT_EQ(f.ListHistory({"--history", missing}).exitCode, 2);
  EXPECT_FALSE(QFileInfo::exists(missing));
}

// Records a killed run left in the journal: written at the next start, once; a torn last line,
// a marked record and another database's record are left alone.
void JournalReplayAndTornLine(HistoryFixture& f) {
  const QString db = f.NewHistory();
  {
    // The block destroys this History at once. It is only needed to create the schema; the journal
    // is then written by hand.
    HistoryOptions options;
    options.db = db;
    options.keyFile = f.KeyFile();
    options.journal = f.Journal();
    std::string error;
    ASSERT_TRUE(History::Open(options, error)) << error;  // makes the schema
  }
  std::string error;
  // A journal entry names its database by this text. The entries below must use exactly the same
  // form, or the replay would take them for another database's.
  const QString place = ParseHistoryPlace(db, error)->Text();
  const HistoryRecord waiting = RecordObject(Finished("/dev/ttyUSB0", "bench-4"));
  const HistoryRecord marked = RecordObject(Finished("/dev/ttyUSB1", "bench-4"));
  const HistoryRecord elsewhere = RecordObject(Finished("/dev/ttyUSB2", "bench-4"));
  // One compact object to a line. The line end is what marks an entry as complete.
  const auto line = [](const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
  };
  // Four complete entries: one record that waits, one record followed by the mark that it was
  // written, which refers to it by id, and one for another database.
  QByteArray journal = line({{"db", place}, {"record", waiting}}) +
                       line({{"db", place}, {"record", marked}}) +
                       line({{"written", marked.value(QStringLiteral("id"))}}) +
                       line({{"db", QStringLiteral("/elsewhere.sqlite")}, {"record", elsewhere}});
  // Cut after 60 bytes, so the entry has neither its closing braces nor its line end, as when a
  // program dies in the middle of a write.
  journal += line({{"db", place}, {"record", RecordObject(Finished("torn", "bench-4"))}}).left(60);
  QDir().mkpath(QFileInfo(f.Journal()).absolutePath());
  QFile file(f.Journal());
  // WriteOnly truncates, so the journal holds these entries and nothing that the History above may
  // have left.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(journal);
  file.close();

  // The first listing replays the waiting record, the second must not add it again. One record in
  // all means that the marked, foreign and torn entries were passed over.
  for (int start = 0; start < 2; ++start) {
    const auto records = f.Records(db);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value(QStringLiteral("id")), waiting.value(QStringLiteral("id")));
  }
  // Read afresh from the file: nothing is left for this database, while the entry for the other
  // one is still there for whoever opens that database.
  HistoryJournal after(f.Journal());
  EXPECT_TRUE(after.Unwritten(place).empty());
  EXPECT_EQ(after.Unwritten(QStringLiteral("/elsewhere.sqlite")).size(), 1u);
}

// The database holds every write back (another writer's lock); the process is killed once its
// report line is out: the record is not lost, and the next corvel-history writes it once.
void KilledAfterItsReportLine(HistoryFixture& f) {
  TrackerSimProcess sim({"--imei", IMEI.toStdString()});
  ASSERT_TRUE(sim.Started());
  const QString db = f.NewHistory();
  // Creates the tables first, since PostgreSQL cannot lock one that does not exist. The record has
  // the default station, so the count of "killed" below leaves it out.
  ASSERT_EQ(f.Provision({"--history", db, EXAMPLE_PROFILE, Port(sim)}).exitCode, 0);
  f.WithSql(db, [&](QSqlDatabase& sql) {
    QSqlQuery lock(sql);
    // The lock stops writers but not readers: on PostgreSQL an EXCLUSIVE table lock conflicts with
    // INSERT and still lets a plain SELECT through. The transaction has to stay open until the
    // process is dead.
    ASSERT_TRUE(lock.exec(f.Which() == Backend::Sqlite ? QStringLiteral("BEGIN EXCLUSIVE")
                                                       : QStringLiteral("BEGIN")));
    if (f.Which() == Backend::Postgres) {
      ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE provisioning_records IN EXCLUSIVE MODE")));
    }
    QProcess provision;
    provision.setProcessEnvironment(f.Environment());
    provision.start(QStringLiteral(CORVEL_PROVISION_PATH),
                    {"--history", db, "--station", "killed", EXAMPLE_PROFILE, Port(sim)});
    QByteArray reported;
    // Output can arrive in pieces, so they are gathered until a full line is there. 30 seconds
    // without new output, or the end of the process, also ends the loop, and the check below then
    // decides.
    while (!reported.contains('\n') && provision.waitForReadyRead(30'000)) {
      reported += provision.readAllStandardOutput();
    }
    // The report came out although the database could not take the record, so it must already be
    // in the journal at this point.
    ASSERT_TRUE(reported.contains("\"result\":\"ok\""));
    provision.kill();
    // Waits until the process is gone before the lock is released. Otherwise it might still write
    // the record itself, and the journal would not be tested.
    provision.waitForFinished();
    QSqlQuery(sql).exec(QStringLiteral("ROLLBACK"));
  });
  for (int listing = 0; listing < 2; ++listing) {
    int killed = 0;
    for (const QJsonObject& record : f.Records(db)) {
      killed += record.value(QStringLiteral("station")).toString() == QLatin1String("killed");
    }
    // One on both passes: the first listing takes the record from the journal, the second does not
    // repeat it.
    EXPECT_EQ(killed, 1);
  }
}

// The history's guard with two stations on one history: the device ID one station gave a tracker
// is refused to another tracker at the next station, before it is sent; the first tracker may be
// given it again, and so may the other when every tracker is meant to have it.
void DeviceIdGivenToAnotherTracker(HistoryFixture& f) {
  const QString otherImei = QStringLiteral("356938035643809");
  // The guard tells trackers apart by IMEI, so the two simulators need different ones.
  TrackerSimProcess first({"--imei", IMEI.toStdString()});
  TrackerSimProcess second({"--imei", otherImei.toStdString()});
  ASSERT_TRUE(first.Started() && second.Started());
  const QString db = f.NewHistory();
  const auto run = [&](const QString& station, const TrackerSimProcess& sim, bool sameId) {
    QStringList arguments{"--history", db, "--station", station};
    if (sameId) arguments << QStringLiteral("--same-device-id");
    return f.Provision(arguments << EXAMPLE_PROFILE << Port(sim));
  };
  const Outcome given = run(QStringLiteral("st-1"), first, false);
  ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
  // Read before the next run adds a record, while the front one is still the record of the first
  // tracker. The refusal has to quote this time exactly.
  const QString givenAt = f.Records(db).front().value(QStringLiteral("started")).toString();

  const Outcome refused = run(QStringLiteral("st-2"), second, false);
  EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
  const auto reports = JsonLines(refused.out);
  ASSERT_EQ(reports.size(), 1u);
  const QString reason =
      QStringLiteral("device ID 80571924603 was given to IMEI %1 on %2 at st-1").arg(IMEI, givenAt);
  EXPECT_EQ(reports[0].value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
  EXPECT_EQ(reports[0].value(QStringLiteral("failed_step")).toString(),
            QStringLiteral("device_id"));
  EXPECT_EQ(reports[0].value(QStringLiteral("reason")).toString(), reason);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("failed at device_id: ") + reason))
      << refused.err.toStdString();
  // Counts the frames a simulator has received since it started, not those of the last run. rfind
  // with position 0 can only match at the start of the line, so it tests for the prefix.
  const auto framesTo = [](const TrackerSimProcess& sim) {
    std::size_t frames = 0;
    for (const std::string& line : sim.Lines()) frames += line.rfind("-> ", 0) == 0;
    return frames;
  };
  EXPECT_EQ(framesTo(second), 1u) << "more than Read Info was sent";
  const QJsonObject kept = f.Records(db).front();
  EXPECT_EQ(kept.value(QStringLiteral("station")).toString(), QStringLiteral("st-2"));
  EXPECT_EQ(kept.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
  // The ID was refused before it was sent. Recording it would make the second tracker look like a
  // holder of the ID.
  EXPECT_TRUE(kept.value(QStringLiteral("device_id")).isNull()) << "recorded as sent";

  // The tracker that has it is not in its own way.
  const Outcome again = run(QStringLiteral("st-2"), first, false);
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  const Outcome shared = run(QStringLiteral("st-2"), second, true);
  EXPECT_EQ(shared.exitCode, 0) << shared.err.toStdString();
  // The count runs on from the refused run: 1 frame then and 13 now for the complete one.
  EXPECT_EQ(framesTo(second), 14u);
  // The refused attempt is kept beside the three successful runs.
  EXPECT_EQ(f.Records(db).size(), 4u);
}

// --- the table ---

struct HistoryCase {
  const char* name;
  void (*run)(HistoryFixture&);
  bool sqlite;
  bool postgres;
};

// The server's stop and start is PostgreSQL's alone; a foreign file is SQLite's; a password in
// the DB string is refused before any database is reached.
constexpr HistoryCase CASES[] = {
    {"RecordsAndTheirKeys", RecordsAndTheirKeys, true, true},
    {"SkipDoneWithTheSameAndAChangedPassword", SkipDoneWithTheSameAndAChangedPassword, true, true},
    {"ServerStoppedMidRunAndStartedAgain", ServerStoppedMidRunAndStartedAgain, false, true},
    {"TwoWritersAtOnce", TwoWritersAtOnce, true, true},
    {"NewerSchemaRefused", NewerSchemaRefused, true, true},
    {"PasswordInTheDbString", PasswordInTheDbString, false, true},
    {"ForeignFileRefused", ForeignFileRefused, true, false},
    {"JournalReplayAndTornLine", JournalReplayAndTornLine, true, true},
    {"KilledAfterItsReportLine", KilledAfterItsReportLine, true, true},
    {"DeviceIdGivenToAnotherTracker", DeviceIdGivenToAnotherTracker, true, true},
};

// One test: a row of the table paired with the backend it runs on.
struct CaseOn {
  HistoryCase which;
  Backend backend;
};

// Seven cases run on both backends, one on SQLite alone and two on PostgreSQL alone, which makes
// 17 tests. Each case's backends stay next to each other in the list.
std::vector<CaseOn> AllCases() {
  std::vector<CaseOn> all;
  for (const HistoryCase& c : CASES) {
    if (c.sqlite) all.push_back({c, Backend::Sqlite});
    if (c.postgres) all.push_back({c, Backend::Postgres});
  }
  return all;
}

// Used by gtest to describe the parameter in a failure message. It is found through CaseOn's
// namespace and has to stay in it.
void PrintTo(const CaseOn& c, std::ostream* out) {
  *out << c.which.name << (c.backend == Backend::Sqlite ? " on SQLite" : " on PostgreSQL");
}

class HistoryCases : public ::testing::TestWithParam<CaseOn> {};

// The single test body. The parameter picks the backend for the fixture and the function to run,
// so a new case needs only a function and a row in the table.
TEST_P(HistoryCases, Run) {
  HistoryFixture fixture(GetParam().backend);
  GetParam().which.run(fixture);
}

INSTANTIATE_TEST_SUITE_P(Both, HistoryCases, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<CaseOn>& info) {
                           // The suffix keeps the two tests of one case apart, since gtest
                           // requires the names in a suite to be unique.
                           return std::string(info.param.which.name) +
                                  (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

}  // namespace
}  // namespace corvel::testing
