// Fills a history with N generated records for the history benchmarks:
//   history_fill DB N KEYFILE
// The records are what the programs write: the schema made by HistoryDatabase's Open, the key
// check of KEYFILE stored (the key made when there is none), each record a session's record
// (RecordObject of a SessionRecord) linked into its station's chain in the order of the
// sessions, so that corvel-history --verify --history-key KEYFILE finds no fault. `received` is
// the database's time of the write, as for every record.
//
// Eight stations, twelve operators (nobody named in one record in ten), one session in twenty
// failed (its tracker tried again in the next session), four trackers done over and over. The
// sessions are spread evenly over 90 days, so a day holds 1/90 of them.
//
// Speed: one transaction, one prepared statement of many rows reused (500 rows on PostgreSQL,
// 100 on SQLite), every value bound; the records are made on a thread per station while the
// ones before go in.
// Printed: "records N", "last_day DATE", "day_after DATE", "imei IMEI" (one of the trackers done
// over and over), "seconds S".
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "history/history_chain.h"
#include "history/history_database.h"
#include "history/history_key.h"
#include "history/history_record.h"
#include "history/history_schema.h"
#include "session/session_record.h"

namespace {

using namespace corvel;
using namespace std::chrono_literals;

constexpr int STATIONS = 8;
constexpr int DAYS = 90;
constexpr qint64 DAY_MS = 86'400'000;
constexpr int REPEATED = 4;
// Rows a statement: PostgreSQL takes up to 65535 parameters, SQLite 32766.
constexpr int ROWS_POSTGRES = 500;
constexpr int ROWS_SQLITE = 100;
// Sessions made at a time, while the ones before go in.
constexpr std::int64_t CHUNK = 20'000;

const char* const STEPS[] = {
    "read_info", "device_id", "server_address",  "data_interval", "apn",           "gprs_login",
    "time_zone", "protocol",  "device_password", "auth_number_1", "auth_number_2", "auth_number_3",
    "dns"};
constexpr int STEP_COUNT = static_cast<int>(std::size(STEPS));
const char* const OPERATORS[] = {"Ana Costa",   "Bilal Khan",  "Chen Wei",    "Dara Byrne",
                                 "Emeka Obi",   "Femi Ade",    "Greta Lind",  "Hiro Sato",
                                 "Ines Duarte", "Jonas Weber", "Kasia Nowak", "Luis Ortega"};
const char* const PROFILES[] = {"fleet.ini", "fleet-udp.ini", "rental.ini"};

std::string Digits(std::int64_t number, int width) {
  return QStringLiteral("%1").arg(number, width, 10, QChar('0')).toStdString();
}

std::string Imei(std::int64_t tracker) {
  return "3569380" + Digits(tracker, 8);
}

// A fingerprint per profile, keyed like the programs' (the frames stand for the profile's).
std::array<std::string, std::size(PROFILES)> Fingerprints(const QByteArray& key) {
  std::array<std::string, std::size(PROFILES)> fingerprints;
  for (std::size_t p = 0; p < std::size(PROFILES); ++p) {
    CommandFrame frame;
    const QByteArray name(PROFILES[p]);
    frame.length = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), frame.bytes.begin());
    fingerprints[p] = FrameFingerprint(key, std::span<const CommandFrame>(&frame, 1));
  }
  return fingerprints;
}

// The statement for `rows` records, each its keys bound in their order and the database's time.
QString InsertRows(SqlDialect dialect, int rows) {
  const QStringList& keys = HistoryRecordKeys();
  QStringList marks;
  for (qsizetype i = 0; i < keys.size(); ++i) marks << QStringLiteral("?");
  const QString row =
      u'(' + marks.join(QStringLiteral(", ")) + QStringLiteral(", ") + ReceivedNow(dialect) + u')';
  QStringList values;
  for (int i = 0; i < rows; ++i) values << row;
  return QStringLiteral("INSERT INTO provisioning_records (") + keys.join(QStringLiteral(", ")) +
         QStringLiteral(", received) VALUES ") + values.join(QStringLiteral(", ")) +
         QStringLiteral(" ON CONFLICT (id) DO NOTHING");
}

// A record's values as HistoryDatabase::Insert binds them.
QVariantList Values(const HistoryRecord& record) {
  QVariantList values;
  values.reserve(HistoryRecordKeys().size());
  for (const QString& key : HistoryRecordKeys()) {
    const QJsonValue value = record.value(key);
    if (value.isDouble()) {
      values << static_cast<qint64>(value.toInteger());
    } else if (value.isArray()) {
      values << QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    } else if (value.isString()) {
      values << value.toString();
    } else {
      values << QVariant(QMetaType(QMetaType::QString));
    }
  }
  return values;
}

struct Station {
  explicit Station(const QByteArray& chainKey) : linker(chainKey) {}
  ChainLinker linker;
  std::optional<ChainLink> head;
};

class Generator {
 public:
  Generator(std::int64_t total, const QByteArray& key)
      : count(total), fingerprints(Fingerprints(key)) {}

  // The i-th session's record, in the order the sessions started.
  SessionRecord Make(std::int64_t i, int station) {
    const qint64 startedMs = FirstMs() + i * (DAYS * DAY_MS) / count;
    const std::int64_t repeatEvery = std::max<std::int64_t>(1, count / 100);
    std::int64_t tracker = i + 1;
    if (i % repeatEvery == repeatEvery / 2) {
      tracker = RepeatedTracker(static_cast<int>((i / repeatEvery) % REPEATED));
    } else if (retry) {
      tracker = *retry;
      retry.reset();
    }
    TrackerReport report;
    report.slot = "slot-" + std::to_string(Draw(16) + 1);
    report.port = "/dev/ttyUSB" + std::to_string(Draw(16));
    report.imei = Imei(tracker);
    report.started = std::chrono::system_clock::time_point(std::chrono::milliseconds(startedMs));
    const int failedAt = Draw(20) == 0 ? 1 + Draw(STEP_COUNT - 1) : -1;
    const int steps = failedAt < 0 ? STEP_COUNT : failedAt + 1;
    for (int s = 0; s < steps; ++s) {
      StepReport step{STEPS[s], s != failedAt, 1, std::chrono::milliseconds(18 + Draw(12))};
      if (s == failedAt) {
        step.tries = 34;
        step.ms = 20s;
      }
      report.ms += step.ms;
      report.steps.push_back(std::move(step));
    }
    report.ok = failedAt < 0;
    if (!report.ok) {
      report.failedStep = STEPS[failedAt];
      report.reason = "no reply within 20 s";
      retry = tracker;
    }
    const int day = static_cast<int>((startedMs - FirstMs()) / DAY_MS);
    RecordStamp stamp;
    stamp.station = "station-" + std::to_string(station + 1);
    const std::size_t profile = station == STATIONS - 1 ? 2 : (Draw(10) == 0 ? 1 : 0);
    stamp.profile = PROFILES[profile];
    if (Draw(10) != 0) stamp.operatorName = OPERATORS[(station * 5 + day) % std::size(OPERATORS)];
    // The device ID went out once its step was answered.
    std::optional<std::string> deviceId;
    if (failedAt < 0 || failedAt > 1) deviceId = "805" + Digits(tracker, 8);
    return MakeSessionRecord(std::move(report), stamp, fingerprints[profile], std::move(deviceId));
  }

  int Draw(int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); }

  static std::int64_t RepeatedTracker(int n) { return 99'999'901 + n; }
  static qint64 FirstMs() { return QDate(2026, 9, 1).startOfDay(Qt::UTC).toMSecsSinceEpoch(); }
  static QDate LastDay() { return QDate(2026, 9, 1).addDays(DAYS - 1); }

 private:
  std::int64_t count;
  std::array<std::string, std::size(PROFILES)> fingerprints;
  std::mt19937 random{2026};
  std::optional<std::int64_t> retry;
};

// The records of sessions [from, to), their values ready to bind. The sessions are made one
// after another (one sequence of draws); then each station's are linked on a thread of its own:
// a chain is one sequence, the stations are not, and making the records' JSON is most of a fill.
class Filler {
 public:
  Filler(std::int64_t count, const QByteArray& key) : generator(count, key) {
    for (int s = 0; s < STATIONS; ++s) stations.emplace_back(ChainKey(key));
  }

  std::vector<QVariantList> Make(std::int64_t from, std::int64_t to) {
    std::vector<SessionRecord> sessions;
    std::vector<int> at;
    for (std::int64_t i = from; i < to; ++i) {
      at.push_back(generator.Draw(STATIONS));
      sessions.push_back(generator.Make(i, at.back()));
    }
    std::vector<QVariantList> values(sessions.size());
    {
      std::vector<std::jthread> threads;
      for (int s = 0; s < STATIONS; ++s) {
        threads.emplace_back([&, s] {
          Station& station = stations[static_cast<std::size_t>(s)];
          for (std::size_t j = 0; j < sessions.size(); ++j) {
            if (at[j] != s) continue;
            HistoryRecord record = RecordObject(sessions[j]);
            station.head = station.linker.Link(record, station.head);
            values[j] = Values(record);
          }
        });
      }
    }
    return values;
  }

 private:
  Generator generator;
  std::deque<Station> stations;  // a linker cannot move
};

int Fail(const QString& text) {
  std::fprintf(stderr, "history_fill: %s\n", qPrintable(text));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  bool counted = false;
  const std::int64_t count = arguments.size() == 4 ? arguments[2].toLongLong(&counted) : 0;
  if (!counted || count < 1) {
    std::fprintf(stderr, "usage: history_fill DB N KEYFILE\n");
    return 2;
  }
  const auto began = std::chrono::steady_clock::now();
  std::string error;
  const auto place = ParseHistoryPlace(arguments[1], error);
  if (!place) return Fail(QString::fromStdString(error));
  const auto key = LoadHistoryKey(arguments[3], error);
  if (!key) return Fail(QString::fromStdString(error));
  const QByteArray chainKey = ChainKey(*key);
  {
    HistoryDatabase made(*place);
    bool matches = false;
    if (!made.Open(HistoryDatabase::Opening::Record, error) ||
        !made.CheckKey(KeyCheckValue(chainKey), true, matches, error)) {
      return Fail(QString::fromStdString(error));
    }
    if (!matches) return Fail(QStringLiteral("the history was written with another key"));
  }
  const bool sqlite = place->kind == HistoryPlace::Kind::Sqlite;
  QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "fill");
  if (sqlite) {
    db.setDatabaseName(place->path);
  } else {
    if (!place->host.isEmpty()) db.setHostName(place->host);
    if (place->port > 0) db.setPort(place->port);
    if (!place->user.isEmpty()) db.setUserName(place->user);
    db.setDatabaseName(place->database);
  }
  if (!db.open()) return Fail(db.lastError().text());
  if (sqlite) {
    // The indexes of a million records do not fit SQLite's default page cache of 2 MB.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -262144"));
  }
  if (!db.transaction()) return Fail(db.lastError().text());

  const SqlDialect dialect = sqlite ? SqlDialect::Sqlite : SqlDialect::Postgres;
  const int rows = sqlite ? ROWS_SQLITE : ROWS_POSTGRES;
  QSqlQuery full(db);
  if (!full.prepare(InsertRows(dialect, rows))) return Fail(full.lastError().text());
  QSqlQuery tail(db);
  const int left = static_cast<int>(count % rows);
  if (left > 0 && !tail.prepare(InsertRows(dialect, left))) return Fail(tail.lastError().text());

  // The next chunk is made while this one goes in.
  Filler filler(count, *key);
  const auto chunkAt = [&](std::int64_t from) {
    return std::async(std::launch::async, [&filler, from, count] {
      return filler.Make(from, std::min(from + CHUNK, count));
    });
  };
  auto next = chunkAt(0);
  int bound = 0;
  for (std::int64_t from = 0; from < count; from += CHUNK) {
    const std::vector<QVariantList> chunk = next.get();
    if (from + CHUNK < count) next = chunkAt(from + CHUNK);
    for (std::size_t j = 0; j < chunk.size(); ++j) {
      const bool inFull = from + static_cast<std::int64_t>(j) < count - left;
      QSqlQuery& query = inFull ? full : tail;
      for (const QVariant& value : chunk[j]) query.addBindValue(value);
      if (++bound < (inFull ? rows : left)) continue;
      bound = 0;
      if (!query.exec()) return Fail(query.lastError().text());
    }
  }
  if (!db.commit()) return Fail(db.lastError().text());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("records %lld\nlast_day %s\nday_after %s\nimei %s\nseconds %.1f\n",
              static_cast<long long>(count), qPrintable(Generator::LastDay().toString(Qt::ISODate)),
              qPrintable(Generator::LastDay().addDays(1).toString(Qt::ISODate)),
              Imei(Generator::RepeatedTracker(0)).c_str(), seconds);
  return 0;
}
