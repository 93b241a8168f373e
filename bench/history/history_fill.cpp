// Fills a history with N generated records for the listing benchmark:
//   history_fill DB N
// The schema is made the way corvel-provision makes it; the records go in one transaction
// (bound values, like every write), spread over stations, trackers and results.
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <cstdio>

#include "history/history_database.h"

namespace {

using namespace corvel;

QString Steps() {
  static const char* NAMES[] = {"read_info",
                                "device_id",
                                "server_address",
                                "data_interval",
                                "apn",
                                "gprs_login",
                                "time_zone",
                                "protocol",
                                "device_password",
                                "auth_number_1",
                                "auth_number_2",
                                "auth_number_3",
                                "dns"};
  QJsonArray steps;
  for (const char* name : NAMES) {
    steps.append(QJsonObject{{"step", name}, {"result", "ok"}, {"tries", 1}, {"ms", 25}});
  }
  return QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: history_fill DB N\n");
    return 2;
  }
  std::string error;
  const auto place = ParseHistoryPlace(arguments[1], error);
  if (!place) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  {
    HistoryDatabase made(*place);
    if (!made.Open(HistoryDatabase::Opening::Record, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  const bool sqlite = place->kind == HistoryPlace::Kind::Sqlite;
  QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "fill");
  if (sqlite) {
    db.setDatabaseName(place->path);
  } else {
    if (!place->host.isEmpty()) db.setHostName(place->host);
    if (!place->user.isEmpty()) db.setUserName(place->user);
    db.setDatabaseName(place->database);
  }
  if (!db.open() || !db.transaction()) {
    std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
    return 2;
  }
  QSqlQuery query(db);
  query.prepare(
      "INSERT INTO provisioning_records (id, started, ms, station, slot, port, imei, device_id, "
      "profile, fingerprint, result, failed_step, reason, steps, version) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const QString steps = Steps();
  const qint64 start = 1'765'000'000'000;  // December 2025, in ms
  const int count = arguments[2].toInt();
  for (int i = 0; i < count; ++i) {
    const bool failed = i % 20 == 0;
    query.addBindValue(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar('0')));
    query.addBindValue(QDateTime::fromMSecsSinceEpoch(start + qint64(i) * 7919, Qt::UTC)
                           .toString(Qt::ISODateWithMs));
    query.addBindValue(400 + i % 97);
    query.addBindValue(QStringLiteral("bench-%1").arg(i % 4));
    query.addBindValue(i % 3 == 0 ? QVariant(QString::number(i % 16))
                                  : QVariant(QMetaType(QMetaType::QString)));
    query.addBindValue(QStringLiteral("/dev/ttyUSB%1").arg(i % 16));
    query.addBindValue(QStringLiteral("35693803%1").arg(i, 7, 10, QChar('0')));
    query.addBindValue(QStringLiteral("805%1").arg(i, 8, 10, QChar('0')));
    query.addBindValue(QStringLiteral("fleet.ini"));
    query.addBindValue(QString(64, QChar('a' + i % 6)));
    query.addBindValue(failed ? QStringLiteral("failed") : QStringLiteral("ok"));
    query.addBindValue(failed ? QVariant(QStringLiteral("apn"))
                              : QVariant(QMetaType(QMetaType::QString)));
    query.addBindValue(failed ? QVariant(QStringLiteral("no reply within 20 s"))
                              : QVariant(QMetaType(QMetaType::QString)));
    query.addBindValue(steps);
    query.addBindValue(QStringLiteral("1.1"));
    if (!query.exec()) {
      std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
      return 2;
    }
  }
  if (!db.commit()) return 2;
  return 0;
}
