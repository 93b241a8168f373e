// The history over TLS, through the real programs (corvel-provision against tracker-sim, then
// corvel-history) and a server that takes TCP only with TLS. A certificate that fails the check,
// on either side, leaves the server unreachable for that run: the tracker is configured all the
// same and its record waits in the journal until the database is reached, with whichever
// parameters, and is written once.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "history/history_journal.h"
#include "history/history_place.h"
#include "tests/history/history_fixture.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

const QString EXAMPLE_PROFILE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
const QString LOCALHOST = QStringLiteral("localhost");

// One server per case, each case being a process of its own.
PostgresServer& TlsServer() {
  static PostgresServer server;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string error;
    EXPECT_TRUE(server.StartWithTls(error)) << error;
  }
  return server;
}

QString Encoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString VerifyFull(const QString& ca) {
  return QStringLiteral("sslmode=verify-full&sslrootcert=") + Encoded(ca);
}

// A DB string over TCP to the TLS server.
QString OverTcp(const QString& user, const QString& host, const QString& database,
                const QString& query) {
  return QStringLiteral("postgresql://%1@%2:%3/%4?%5")
      .arg(user, host, QString::number(TlsServer().Port()), database, query);
}

QString PlaceText(const QString& db) {
  std::string error;
  const auto place = ParseHistoryPlace(db, error);
  return place ? place->Text() : QString();
}

// What the journal keeps the place's records under.
QString JournalKeyOf(const QString& db) {
  std::string error;
  const auto place = ParseHistoryPlace(db, error);
  return place ? place->JournalKey() : QString();
}

// An empty database of the fixture's on the TLS server.
QString NewDatabase(HistoryFixture& f) {
  std::string error;
  const auto place = ParseHistoryPlace(f.NewHistory(), error);
  return place ? place->database : QString();
}

QStringList Lines(const QString& text) {
  return text.split(u'\n', Qt::SkipEmptyParts);
}

QStringList Ids(const std::vector<QJsonObject>& records) {
  QStringList ids;
  for (const QJsonObject& record : records) ids << record.value(QStringLiteral("id")).toString();
  return ids;
}

struct Round {
  const char* what;
  QString db;
  const char* reason;  // libpq's words when the server is unreachable; null: reached
};

// One tracker configured through `round.db`: its record written, or waiting in the journal
// under its place with libpq's reason said once. Returns the ids the journal holds waiting.
QStringList ProvisionThrough(const HistoryFixture& f, const TrackerSimProcess& sim,
                             const Round& round) {
  SCOPED_TRACE(round.what);
  const Outcome run = f.Provision({QStringLiteral("--history"), round.db, EXAMPLE_PROFILE,
                                   QString::fromStdString(sim.PortPath())});
  const std::string err = run.err.toStdString();
  EXPECT_EQ(run.exitCode, 0) << err;
  const QStringList reports = Lines(run.out);
  EXPECT_EQ(reports.size(), 1);
  EXPECT_EQ(QJsonDocument::fromJson(reports.value(0).toUtf8())
                .object()
                .value(QStringLiteral("result"))
                .toString(),
            QStringLiteral("ok"));
  const QString place = PlaceText(round.db);
  const QStringList said = Lines(run.err);
  const QStringList unreachable = said.filter(QStringLiteral(" is unreachable: "));
  // The run's last word on its history (a sanitizer may add lines of its own after it).
  const QStringList summary = said.filter(
      QRegularExpression(QStringLiteral("^history %1: ").arg(QRegularExpression::escape(place))));
  const std::vector<HistoryRecord> waiting =
      HistoryJournal(f.Journal()).Unwritten(JournalKeyOf(round.db));
  if (!round.reason) {
    EXPECT_TRUE(unreachable.isEmpty()) << err;
    EXPECT_EQ(summary, QStringList("history " + place + ": every record written")) << err;
    EXPECT_TRUE(waiting.empty());
    return {};
  }
  EXPECT_EQ(unreachable.size(), 1) << err;
  const QString why = unreachable.value(0);
  EXPECT_TRUE(why.startsWith(
      QStringLiteral("corvel-provision: the history %1 is unreachable: ").arg(place)))
      << err;
  EXPECT_TRUE(why.contains(QLatin1String(round.reason))) << err;
  EXPECT_TRUE(why.endsWith(QStringLiteral("; its records wait in the journal"))) << err;
  EXPECT_EQ(summary.size(), 1) << err;
  EXPECT_TRUE(summary.value(0).startsWith(
      QStringLiteral("history %1: %2 record").arg(place).arg(waiting.size())))
      << err;
  QStringList ids;
  for (const HistoryRecord& record : waiting) ids << record.value(QStringLiteral("id")).toString();
  return ids;
}

void ExpectEachOnce(const std::vector<QJsonObject>& records, const QStringList& ids) {
  const QStringList listed = Ids(records);
  EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size()) << "an id twice";
  for (const QString& id : ids) EXPECT_EQ(listed.count(id), 1) << id.toStdString();
}

TEST(HistoryOverTls, TheServersCertificateIsChecked) {
  PostgresServer& server = TlsServer();
  ASSERT_TRUE(server.Running());
  HistoryFixture f(server);
  TrackerSimProcess sim({});
  ASSERT_TRUE(sim.Started());
  const QString database = NewDatabase(f);
  const TestCertificates& made = server.Certificates();
  const QString user = PostgresServer::User();
  // A file name that reaches libpq intact only decoded, quoted and escaped.
  const QString oddCa = f.Path(QStringLiteral("it's a \\ CA.pem"));
  ASSERT_TRUE(QFile::copy(made.ca, oddCa));
  const QString right = OverTcp(user, LOCALHOST, database, VerifyFull(oddCa));
  const QString byAddress =
      OverTcp(user, QStringLiteral("127.0.0.1"), database, VerifyFull(made.ca));

  ASSERT_EQ(ProvisionThrough(f, sim, {"the right CA", right, nullptr}), QStringList());
  ASSERT_EQ(f.Records(right).size(), 1u);
  const QStringList wrongCa = ProvisionThrough(
      f, sim,
      {"an unrelated CA", OverTcp(user, LOCALHOST, database, VerifyFull(made.wrongCa)),
       "certificate verify failed"});
  EXPECT_EQ(wrongCa.size(), 1);
  const QStringList notNamed =
      ProvisionThrough(f, sim,
                       {"an address the certificate does not name", byAddress,
                        "server certificate for \"localhost\" does not match host name "
                        "\"127.0.0.1\""});
  // Beside the unrelated CA's: both wait for the one database.
  EXPECT_EQ(notNamed.size(), 2);
  EXPECT_TRUE(notNamed.contains(wrongCa.value(0)));

  // Reached with the right CA file, under the name its certificate carries: what waited, under
  // either CA file and either loopback name, goes in, once each.
  ProvisionThrough(
      f, sim,
      {"the right CA again", OverTcp(user, LOCALHOST, database, VerifyFull(made.ca)), nullptr});
  for (int listing = 0; listing < 2; ++listing) {
    const auto records = f.Records(right);
    EXPECT_EQ(records.size(), 4u);
    ExpectEachOnce(records, notNamed);
  }
  EXPECT_TRUE(HistoryJournal(f.Journal()).Unwritten(JournalKeyOf(byAddress)).empty());

  // 0.0.0.0 reaches this machine on Linux, but is no name the warning takes for it: TLS without
  // a check is said once by each program, and the history is used all the same.
  const QString unchecked =
      OverTcp(user, QStringLiteral("0.0.0.0"), database, QStringLiteral("sslmode=require"));
  const std::string warning =
      ": warning: the history's server 0.0.0.0 is reached without a verified TLS connection: the "
      "records and the login can be read or diverted on the way; add "
      "sslmode=verify-full&sslrootcert=FILE to the DB string";
  const auto warnings = [](const Outcome& run) {
    return Lines(run.err).filter(QStringLiteral(": warning: the history's")).join(u'\n');
  };
  const Outcome run = f.Provision({QStringLiteral("--history"), unchecked, EXAMPLE_PROFILE,
                                   QString::fromStdString(sim.PortPath())});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(warnings(run).toStdString(), "corvel-provision" + warning);
  const Outcome listed = f.ListHistory({QStringLiteral("--history"), unchecked,
                                        QStringLiteral("--format"), QStringLiteral("jsonl")});
  EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  EXPECT_EQ(warnings(listed).toStdString(), "corvel-history" + warning);
  EXPECT_EQ(Lines(listed.out).size(), 5);
}

TEST(HistoryOverTls, TheClientsCertificateIsChecked) {
  PostgresServer& server = TlsServer();
  ASSERT_TRUE(server.Running());
  HistoryFixture f(server);
  TrackerSimProcess sim({});
  ASSERT_TRUE(sim.Started());
  const QString database = NewDatabase(f);
  const TestCertificates& made = server.Certificates();
  const auto asCertUser = [&](const QString& more) {
    return OverTcp(PostgresServer::CertUser(), LOCALHOST, database, VerifyFull(made.ca) + more);
  };
  const auto client = [](const QString& cert, const QString& key) {
    return QStringLiteral("&sslcert=%1&sslkey=%2").arg(Encoded(cert), Encoded(key));
  };

  EXPECT_EQ(
      ProvisionThrough(
          f, sim, {"no client certificate", asCertUser({}), "requires a valid client certificate"})
          .size(),
      1);
  const QStringList waiting = ProvisionThrough(
      f, sim,
      {"a client certificate by an unrelated CA",
       asCertUser(client(made.wrongClientCert, made.wrongClientKey)), "unknown ca"});
  EXPECT_EQ(waiting.size(), 2);
  const QString accepted = asCertUser(client(made.clientCert, made.clientKey));
  ProvisionThrough(f, sim, {"the client certificate by the CA", accepted, nullptr});
  const auto records = f.Records(accepted);
  EXPECT_EQ(records.size(), 3u);
  ExpectEachOnce(records, waiting);
}

}  // namespace
}  // namespace corvel::testing
