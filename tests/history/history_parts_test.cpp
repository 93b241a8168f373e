// The history's parts that need no database server: the DB string and the default files, --since,
// the keyed fingerprint and its key file, the journal's lines, its lock and its replay, the
// record's keys and its writers (csv's quoting), and the name the history's messages carry. The
// Windows build runs them under Wine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <thread>

#include "history/history.h"
#include "history/history_files.h"
#include "history/history_journal.h"
#include "history/history_key.h"
#include "history/history_place.h"
#include "history/history_record.h"
#include "history/history_replay.h"
#include "history_tool/history_command_line.h"
#include "history_tool/history_listing.h"
#include "protocol/frame.h"
#include "provision/provision_command_line.h"
#include "provision/provision_options.h"
#include "tests/history/journal_writer.h"

namespace corvel {
namespace {

TEST(HistoryPlace, ReadsTheDbString) {
  struct Case {
    const char* text;
    bool ok;
    HistoryPlace::Kind kind;
    const char* user;
    const char* host;
    int port;
    const char* database;
    bool aboutPassword;
  };
  using K = HistoryPlace::Kind;
  const Case cases[] = {
      {"/var/lib/h.sqlite", true, K::Sqlite, "", "", -1, "", false},
      {"postgresql://ops@db.example:5433/corvel", true, K::Postgres, "ops", "db.example", 5433,
       "corvel", false},
      {"postgresql:///corvel", true, K::Postgres, "", "", -1, "corvel", false},
      {"postgresql://db.example/corvel", true, K::Postgres, "", "db.example", -1, "corvel", false},
      {"postgresql://ops:secret@db.example/corvel", false, K::Postgres, "", "", -1, "", true},
      {"postgresql://ops:@db.example/corvel", false, K::Postgres, "", "", -1, "", true},
      {"postgresql://db.example/corvel?password=x", false, K::Postgres, "", "", -1, "", true},
      {"postgresql://db.example", false, K::Postgres, "", "", -1, "", false},
      {"postgresql://db.example:99999/corvel", false, K::Postgres, "", "", -1, "", false},
      {"postgresql://db.example/cor vel", false, K::Postgres, "", "", -1, "", false},
      {"mysql://db.example/corvel", false, K::Postgres, "", "", -1, "", false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto place = ParseHistoryPlace(QString::fromLatin1(c.text), error);
    ASSERT_EQ(place.has_value(), c.ok) << c.text << ": " << error;
    if (!c.ok) {
      EXPECT_EQ(error.find("pgpass") != std::string::npos, c.aboutPassword) << error;
      EXPECT_EQ(error.find("secret"), std::string::npos);
      continue;
    }
    EXPECT_EQ(place->kind, c.kind);
    if (c.kind == K::Sqlite) {
      EXPECT_EQ(place->Text(), QFileInfo(QString::fromLatin1(c.text)).absoluteFilePath());
      continue;
    }
    EXPECT_EQ(place->user, QString::fromLatin1(c.user));
    EXPECT_EQ(place->host, QString::fromLatin1(c.host));
    EXPECT_EQ(place->port, c.port);
    EXPECT_EQ(place->database, QString::fromLatin1(c.database));
    EXPECT_EQ(place->Text(), QString::fromLatin1(c.text));
  }
  std::string error;
  EXPECT_EQ(ParseHistoryPlace(QString(), error)->path, DefaultHistoryPath());
  EXPECT_TRUE(QDir::isAbsolutePath(ParseHistoryPlace(QStringLiteral("h.sqlite"), error)->path));
}

// Linux: the XDG folders. Windows: one folder, %LOCALAPPDATA%\corvel-config, for all three.
TEST(HistoryPlace, TheDefaultFilesAreInTheUsersOwnFolders) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString config = dir.filePath(QStringLiteral("config"));
  const char* const names[] = {"LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  std::vector<QByteArray> before;
  for (const char* name : names) before.push_back(qgetenv(name));
  qputenv("LOCALAPPDATA", QDir::toNativeSeparators(data).toLocal8Bit());
  qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
#ifdef Q_OS_WIN
  const QString keyFolder = data;
#else
  const QString keyFolder = config;
#endif
  EXPECT_EQ(DefaultHistoryPath(), data + QStringLiteral("/corvel-config/history.sqlite"));
  EXPECT_EQ(DefaultHistoryJournalPath(), data + QStringLiteral("/corvel-config/history.journal"));
  EXPECT_EQ(DefaultHistoryKeyPath(), keyFolder + QStringLiteral("/corvel-config/history.key"));
  for (std::size_t i = 0; i < before.size(); ++i) qputenv(names[i], before[i]);
}

TEST(HistoryCommandLine, SinceIsUtcUnlessItSaysOtherwise) {
  struct Case {
    const char* text;
    const char* utc;  // null: refused
  };
  const Case cases[] = {
      {"2026-12-15", "2026-12-15T00:00:00.000Z"},
      {"2026-12-15T09:30", "2026-12-15T09:30:00.000Z"},
      {"2026-12-15T09:30:05Z", "2026-12-15T09:30:05.000Z"},
      {"2026-12-15T09:30:05.25Z", "2026-12-15T09:30:05.250Z"},
      {"2026-12-15T00:30:00+01:00", "2026-12-14T23:30:00.000Z"},
      {"2026-12-15T09:30-0530", "2026-12-15T15:00:00.000Z"},
      {"2026-13-01", nullptr},
      {"2026-02-30", nullptr},
      {"2026-12-15T24:00", nullptr},
      {"15/12/2026", nullptr},
      {"yesterday", nullptr},
      {"2026-12-15T09:30+24:00", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto utc = SinceAsUtcText(QString::fromLatin1(c.text));
    if (!c.utc) {
      EXPECT_FALSE(utc) << c.text;
      continue;
    }
    ASSERT_TRUE(utc) << c.text;
    EXPECT_EQ(*utc, QString::fromLatin1(c.utc)) << c.text;
  }
}

TEST(HistoryCommandLine, UsageErrors) {
  const char* refused[][3] = {
      {"--imei", "12345", nullptr},       {"--imei", "49015420323751x", nullptr},
      {"--since", "2026-99-01", nullptr}, {"--format", "xml", nullptr},
      {"--history", "", nullptr},         {"stray", nullptr, nullptr},
      {"--unknown", nullptr, nullptr},
  };
  for (const auto& arguments : refused) {
    QStringList line{QStringLiteral("corvel-history")};
    for (const char* argument : arguments) {
      if (argument) line << QString::fromLatin1(argument);
    }
    EXPECT_EQ(ParseHistoryCommandLine(line).action, HistoryCommandLine::Action::Refuse)
        << line.join(u' ').toStdString();
  }
  const auto listed = ParseHistoryCommandLine(
      {"corvel-history", "--imei", "490154203237518", "--failed", "--format", "csv"});
  EXPECT_EQ(listed.action, HistoryCommandLine::Action::List);
  EXPECT_EQ(listed.filter.imei, QStringLiteral("490154203237518"));
  EXPECT_TRUE(listed.filter.failedOnly);
  EXPECT_EQ(listed.format, HistoryFormat::Csv);
}

// A label made again: the same line on every platform.
TEST(HistoryCommandLine, LabelIsReadWithItsOptions) {
  const auto line = ParseHistoryCommandLine({"corvel-history", "--label", "490154203237518",
                                             "--label-dir", "labels", "--label-size", "100x50"});
  ASSERT_EQ(line.action, HistoryCommandLine::Action::Label) << line.output;
  EXPECT_EQ(line.labelImei, "490154203237518");
  EXPECT_EQ(line.label.target, LabelChoice::Target::Folder);
  EXPECT_EQ(line.label.folder, QStringLiteral("labels"));
  EXPECT_EQ(line.label.size, (LabelSize{100, 50}));
}

TEST(ProvisionCommandLine, HistoryOptions) {
  struct Case {
    QStringList arguments;
    bool refused;
  };
  const Case cases[] = {
      {{"--no-history", "--history", "h.sqlite", "p.ini", "COM1"}, true},
      {{"--no-history", "--skip-done", "p.ini", "COM1"}, true},
      {{"--no-history", "--history-key", "k", "p.ini", "COM1"}, true},
      {{"--station", "", "p.ini", "COM1"}, true},
      {{"--history", "", "p.ini", "COM1"}, true},
      // A check may be given the run's own options; it touches no history all the same.
      {{"--check", "p.ini", "--skip-done"}, false},
      {{"--check", "p.ini", "--history", "h.sqlite"}, false},
      {{"--watch", "--skip-done", "--no-history", "p.ini"}, true},
      {{"--watch", "--history", "h.sqlite", "--station", "bench-1", "p.ini"}, false},
      // Refused on Windows in one line, whatever else the line holds.
      {{"--watch", "--watch-dir", "slots", "p.ini"}, !WATCHED_FOLDER_IN_THIS_BUILD},
      {{"--list-ports", "--no-history"}, true},
      {{"--no-history", "--station", "bench-1", "p.ini", "COM1"}, false},
      {{"--history", "postgresql://ops@db/corvel", "--station", "bench-1", "--history-key", "k",
        "--skip-done", "p.ini", "COM1"},
       false},
  };
  for (const Case& c : cases) {
    const auto line = ParseProvisionCommandLine(QStringList{"corvel-provision"} + c.arguments);
    EXPECT_EQ(line.action == ProvisionCommandLine::Action::Refuse, c.refused)
        << c.arguments.join(u' ').toStdString();
  }
  const auto line = ParseProvisionCommandLine(
      {"corvel-provision", "--history", "postgresql://ops@db/corvel", "--station", "bench-1",
       "--history-key", "k", "--skip-done", "p.ini", "COM1"});
  EXPECT_TRUE(line.history.enabled);
  EXPECT_EQ(line.history.db, QStringLiteral("postgresql://ops@db/corvel"));
  EXPECT_EQ(line.history.station, QStringLiteral("bench-1"));
  EXPECT_EQ(line.history.keyFile, QStringLiteral("k"));
  EXPECT_TRUE(line.history.skipDone);
  EXPECT_FALSE(ParseProvisionCommandLine({"corvel-provision", "--no-history", "p.ini", "COM1"})
                   .history.enabled);
}

CommandFrame Frame(std::initializer_list<std::uint8_t> bytes) {
  CommandFrame frame;
  for (std::uint8_t b : bytes) frame.bytes[frame.length++] = b;
  return frame;
}

TEST(HistoryKey, FingerprintIsKeyedAndCoversEveryByteAndBoundary) {
  const QByteArray key(HISTORY_KEY_BYTES, '\x11');
  const QByteArray otherKey(HISTORY_KEY_BYTES, '\x22');
  const std::vector<CommandFrame> sent{Frame({0xAA, 0x55, 0x01}), Frame({0x02, 0x03})};
  const std::string fingerprint = FrameFingerprint(key, sent);
  EXPECT_EQ(fingerprint.size(), 64u);
  EXPECT_EQ(FrameFingerprint(key, sent), fingerprint);
  EXPECT_NE(FrameFingerprint(otherKey, sent), fingerprint);
  const std::vector<std::vector<CommandFrame>> others{
      {Frame({0xAA, 0x55, 0x01}), Frame({0x02, 0x04})},  // one byte
      {Frame({0xAA, 0x55}), Frame({0x01, 0x02, 0x03})},  // the same bytes, framed otherwise
      {Frame({0xAA, 0x55, 0x01})},                       // a frame less
  };
  for (const auto& frames : others) EXPECT_NE(FrameFingerprint(key, frames), fingerprint);
}

TEST(HistoryKey, MadeOnceWithModeSixHundredAndCheckedAfter) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("config/corvel-config/history.key"));
  std::string error;
  const auto made = LoadHistoryKey(path, error);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(made->size(), HISTORY_KEY_BYTES);
#ifndef Q_OS_WIN
  // Windows: the folder's inherited permissions, no mode of its own.
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
#endif
  EXPECT_EQ(LoadHistoryKey(path, error), made);
  QFile shortKey(dir.filePath(QStringLiteral("short.key")));
  ASSERT_TRUE(shortKey.open(QIODevice::WriteOnly));
  shortKey.write("12345");
  shortKey.close();
  EXPECT_FALSE(LoadHistoryKey(shortKey.fileName(), error));
}

// Threads making the key at the same moment: one wins, every other reads the whole of its key.
TEST(HistoryKey, MadeAtOnceByManyEveryoneGetsTheSameKey) {
  for (int round = 0; round < 5; ++round) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvel-config/history.key"));
    std::vector<std::optional<QByteArray>> keys(6);
    std::vector<std::string> errors(keys.size());
    std::vector<std::thread> makers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      makers.emplace_back([&, i] { keys[i] = LoadHistoryKey(path, errors[i]); });
    }
    for (std::thread& maker : makers) maker.join();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      ASSERT_TRUE(keys[i]) << errors[i];
      EXPECT_EQ(*keys[i], *keys[0]);
    }
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("history.key")})
        << "a temporary file left behind";
  }
}

// An unlinked record appended as it is.
bool Append(HistoryJournal& journal, const QString& place, HistoryRecord record,
            std::string& error) {
  return journal.Append(place, record, nullptr, error);
}

HistoryRecord Record(const char* id) {
  return HistoryRecord{{QStringLiteral("id"), QString::fromLatin1(id)}};
}

TEST(HistoryJournal, TornLinesMarksAndOtherPlaces) {
  QTemporaryDir dir;
  HistoryJournal journal(dir.filePath(QStringLiteral("data/history.journal")));
  std::string error;
  ASSERT_TRUE(Append(journal, QStringLiteral("/a.sqlite"), Record("1"), error)) << error;
  ASSERT_TRUE(Append(journal, QStringLiteral("/b.sqlite"), Record("2"), error));
  {
    QFile file(journal.Path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("{\"db\":\"/a.sqlite\",\"record\":{\"id\":\"to");  // cut short by a kill
  }
  EXPECT_EQ(journal.Unwritten(QStringLiteral("/a.sqlite")).size(), 1u);
  // The next entry starts on a line of its own.
  ASSERT_TRUE(Append(journal, QStringLiteral("/a.sqlite"), Record("3"), error));
  auto waiting = journal.Unwritten(QStringLiteral("/a.sqlite"));
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[1].value(QStringLiteral("id")).toString(), QStringLiteral("3"));

  journal.MarkWritten({QStringLiteral("1"), QStringLiteral("3")});
  EXPECT_TRUE(journal.Unwritten(QStringLiteral("/a.sqlite")).empty());
  journal.DropWhenAllWritten();
  EXPECT_EQ(journal.Unwritten(QStringLiteral("/b.sqlite")).size(), 1u) << "dropped too early";
  journal.MarkWritten({QStringLiteral("2")});
  journal.DropWhenAllWritten();
  EXPECT_EQ(QFileInfo(journal.Path()).size(), 0);
}

TEST(HistoryListing, EachFormatQuotesWhatNeedsItAndMarksAbsentValues) {
  HistoryRow row;
  row.cells.resize(static_cast<std::size_t>(HistoryRecordKeys().size()));
  const auto set = [&](const char* key, const char* value) {
    row.cells[static_cast<std::size_t>(HistoryRecordKeys().indexOf(QLatin1String(key)))] = value;
  };
  set("id", "x");
  set("ms", "412");
  set("reason", "no \"reply\", twice\\\n");
  set("steps", "[{\"step\":\"read_info\"}]");
  for (const char* key : {"slot", "imei", "device_id", "failed_step"}) {
    row.nulls |= 1u << HistoryRecordKeys().indexOf(QLatin1String(key));
  }
  const QByteArray csv = FormatRecords({row}, HistoryFormat::Csv, false);
  EXPECT_EQ(csv.left(csv.indexOf('\n')), HistoryRecordKeys().join(u',').toUtf8());
  EXPECT_TRUE(
      csv.contains(",\"no \"\"reply\"\", twice\\\n\",\"[{\"\"step\"\":\"\"read_info\"\"}]\","))
      << csv.toStdString();

  const QByteArray jsonl = FormatRecords({row}, HistoryFormat::Jsonl, false);
  const QJsonObject object = QJsonDocument::fromJson(jsonl).object();
  EXPECT_EQ(object.keys().size(), HistoryRecordKeys().size());
  EXPECT_EQ(object.value(QStringLiteral("ms")).toInt(), 412);
  EXPECT_TRUE(object.value(QStringLiteral("imei")).isNull());
  EXPECT_EQ(object.value(QStringLiteral("reason")).toString(),
            QStringLiteral("no \"reply\", twice\\\n"));
  EXPECT_EQ(object.value(QStringLiteral("steps")).toArray().size(), 1);

  const QByteArray table = FormatRecords({row}, HistoryFormat::Table, true);
  const QList<QByteArray> lines = table.split('\n');
  EXPECT_TRUE(lines[1].startsWith("-  ")) << table.toStdString();
  EXPECT_EQ(lines[0].indexOf("station"), lines[1].indexOf("-", 1)) << "columns not aligned";
}

// A finished session's record with text a writer must take care of.
SessionRecord AwkwardRecord() {
  SessionRecord record;
  record.id = "id-1";
  record.report.port = "COM,3";
  record.report.slot = "hub \"2\"";
  record.report.ok = false;
  record.report.failedStep = "apn";
  record.report.reason = "no reply, \"twice\"\r\n\ttab \x01 ü";
  record.report.steps = {{"read_info", true, 1, std::chrono::milliseconds(12)},
                         {"apn", false, 34, std::chrono::milliseconds(20'000)}};
  record.report.ms = std::chrono::milliseconds(20'012);
  record.report.started = std::chrono::system_clock::time_point{} +
                          std::chrono::milliseconds(1'797'339'845'123);  // 2026-12-15T13:04:05.123Z
  record.station = "Prüfstand,1";
  record.profile = "tracker.ini";
  record.deviceId = "12345678901";
  record.version = "1.1";
  return record;
}

// corvel-history's listing and corvel-station's export are one writer: the same record comes out
// the same, byte for byte, whichever program writes it.
TEST(HistoryRecord, TheListingAndTheExportWriteARecordAlike) {
  SessionRecord withoutHistory = AwkwardRecord();
  withoutHistory.fingerprint.clear();  // no key to make one with
  SessionRecord recorded = AwkwardRecord();
  recorded.fingerprint = std::string(64, 'a');
  const std::vector<SessionRecord> records{recorded, withoutHistory};
  std::vector<HistoryRow> rows;
  for (const SessionRecord& record : records) rows.push_back(HistoryRowOf(RecordObject(record)));

  EXPECT_EQ(RecordsAsCsv(records), FormatRecords(rows, HistoryFormat::Csv, false));
  EXPECT_EQ(RecordsAsJsonLines(records), FormatRecords(rows, HistoryFormat::Jsonl, false));

  const QByteArray jsonl = RecordsAsJsonLines(records);
  // The keys in their order, absent values null.
  EXPECT_TRUE(jsonl.startsWith(
      "{\"id\":\"id-1\",\"started\":\"2026-12-15T13:04:05.123Z\",\"ms\":20012,"
      "\"station\":\"Prüfstand,1\",\"slot\":\"hub \\\"2\\\"\",\"operator\":null,\"port\":\"COM,3\","
      "\"imei\":null,"))
      << jsonl.toStdString();
  EXPECT_TRUE(
      jsonl.contains("\"version\":\"1.1\",\"chain_id\":null,\"seq\":null,\"chain\":null}\n"))
      << jsonl.toStdString();
  const QList<QByteArray> lines = jsonl.split('\n');
  ASSERT_EQ(lines.size(), 3);
  const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(first.keys().size(), HistoryRecordKeys().size());
  EXPECT_EQ(first.value("reason").toString().toStdString(), recorded.report.reason);
  EXPECT_EQ(first.value("steps").toArray().at(1).toObject().value("tries").toInt(), 34);
  EXPECT_EQ(first.value("version").toString(), "1.1");
  EXPECT_TRUE(QJsonDocument::fromJson(lines[1]).object().value("fingerprint").isNull());

  const QByteArray csv = RecordsAsCsv(records);
  EXPECT_TRUE(csv.startsWith(HistoryRecordKeys().join(u',').toUtf8() + '\n'));
  EXPECT_TRUE(csv.contains(",12345678901,tracker.ini," + QByteArray(64, 'a') + ",failed,apn,"))
      << csv.toStdString();
  EXPECT_TRUE(csv.contains(",12345678901,tracker.ini,,failed,apn,")) << csv.toStdString();
}

// The history's messages carry the name of the program it runs in.
TEST(History, ItsMessagesNameTheProgram) {
  QTemporaryDir dir;
  HistoryChoice chosen;
  chosen.db = dir.filePath(QStringLiteral("history.sqlite"));
  chosen.keyFile = dir.filePath(QStringLiteral("history.key"));
  chosen.station = QStringLiteral("bench-1");
  HistoryOptions options(chosen, "corvel-station");
  // Cannot be written: its folder would be a file.
  QFile notAFolder(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  notAFolder.close();
  options.journal = dir.filePath(QStringLiteral("file/history.journal"));
  std::string error;
  auto history = History::Open(options, error);
  ASSERT_TRUE(history) << error;
  SessionRecord record = AwkwardRecord();
  record.fingerprint = std::string(64, 'a');
  bool journaled = false;
  ::testing::internal::CaptureStderr();
  history->Record(record, [&](const SessionRecord&) { journaled = true; });
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(journaled) << "provisioning goes on";
  EXPECT_EQ(said.rfind("corvel-station: ", 0), 0u) << said;
  EXPECT_EQ(said.find("corvel-provision"), std::string::npos) << said;
  history->Finish(std::chrono::milliseconds(3000));
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// While the journal's lock is held, writers in other processes and in threads of this one wait
// at it and write nothing; once it is let go, every record of theirs arrives whole, none lost or
// overwritten, each on a line of its own.
TEST(HistoryJournal, WritersInOtherProcessesAndThreadsWaitForTheLock) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.journal"));
  auto held = std::make_unique<LockedFile>(path);
  ASSERT_TRUE(held->Ok());
  QProcess processes[2];
  for (int p = 0; p < 2; ++p) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(JOURNAL_WRITER_VARIABLE),
                       path + QStringLiteral("|process-%1").arg(p));
    processes[p].setProcessEnvironment(environment);
    processes[p].start(QCoreApplication::applicationFilePath(), {});
  }
  std::thread threads[] = {std::thread([&] { AppendRecords(path, QStringLiteral("thread-0")); }),
                           std::thread([&] { AppendRecords(path, QStringLiteral("thread-1")); })};
  // However long they are given, nothing gets past the lock.
  EXPECT_FALSE(processes[0].waitForFinished(1000)) << "a writer did not wait for the lock";
  EXPECT_EQ(QFileInfo(path).size(), 0) << "written while the lock was held";
  held.reset();
  for (std::thread& thread : threads) thread.join();
  for (QProcess& process : processes) {
    ASSERT_TRUE(process.waitForFinished(60'000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
  const std::vector<HistoryRecord> records = HistoryJournal(path).Unwritten(JOURNAL_WRITER_PLACE);
  QSet<QString> ids;
  qint64 seq = 0;
  for (const HistoryRecord& record : records) {
    ids.insert(record.value(QStringLiteral("id")).toString());
    // Each writer found the head the one before it left: one chain, no place taken twice.
    EXPECT_EQ(record.value(QStringLiteral("seq")).toInteger(), ++seq);
  }
  EXPECT_EQ(ids.size(), 4 * JOURNAL_WRITER_RECORDS);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count('\n'), 4 * JOURNAL_WRITER_RECORDS) << "a line mixed or lost";
}

// What a killed run left in the journal goes to the database at the next start, once: a second
// replay writes nothing, and a marked record, another database's record and a torn last line are
// left alone.
TEST(HistoryJournal, ReplayWritesEachWaitingRecordOnce) {
  QTemporaryDir dir;
  std::string error;
  const auto place = ParseHistoryPlace(dir.filePath(QStringLiteral("history.sqlite")), error);
  ASSERT_TRUE(place) << error;
  HistoryDatabase database(*place);
  ASSERT_TRUE(database.Open(HistoryDatabase::Opening::Record, error)) << error;
  const auto record = [](const char* id) {
    SessionRecord session = AwkwardRecord();
    session.id = id;
    session.fingerprint = std::string(64, 'a');
    return RecordObject(session);
  };
  HistoryJournal journal(dir.filePath(QStringLiteral("history.journal")));
  ASSERT_TRUE(Append(journal, place->Text(), record("waiting"), error)) << error;
  ASSERT_TRUE(Append(journal, place->Text(), record("marked"), error));
  journal.MarkWritten({QStringLiteral("marked")});
  ASSERT_TRUE(Append(journal, QStringLiteral("/elsewhere.sqlite"), record("elsewhere"), error));
  {
    QFile file(journal.Path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QJsonDocument(QJsonObject{{"db", place->Text()}, {"record", record("torn")}})
                   .toJson(QJsonDocument::Compact)
                   .left(60));
  }
  EXPECT_EQ(ReplayJournal(journal, database), 1u);
  EXPECT_EQ(ReplayJournal(journal, database), 0u);
  QStringList ids;
  ASSERT_TRUE(database.List(
      {}, [&ids](const HistoryRow& row) { ids << QString::fromUtf8(row.cells[0]); }, error));
  EXPECT_EQ(ids, QStringList{QStringLiteral("waiting")});
  EXPECT_EQ(journal.Unwritten(QStringLiteral("/elsewhere.sqlite")).size(), 1u);
}

}  // namespace
}  // namespace corvel
