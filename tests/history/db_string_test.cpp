// The PostgreSQL DB string's libpq parameters (?sslmode=...&sslrootcert=...): what is taken and
// how it comes out, what is refused before it could reach libpq bent, the password in any of its
// places, and the warning for a server off this machine reached without a checked certificate.
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include "history/history_place.h"

namespace corvel {
namespace {

using Parameters = std::vector<LibpqParameter>;

LibpqParameter P(const char* name, const QString& value) {
  return {QString::fromLatin1(name), value};
}

LibpqParameter P(const char* name, const char* value) {
  return P(name, QString::fromUtf8(value));
}

// A file named from the root, as it reaches libpq: on Windows on the working folder's drive, with
// '\' a separator there.
QString FromRoot(const char* path) {
#ifdef Q_OS_WIN
  return QDir::currentPath().left(2) + QDir::fromNativeSeparators(QString::fromUtf8(path));
#else
  return QString::fromUtf8(path);
#endif
}

TEST(HistoryPlace, TakesLibpqParametersBesideThePlace) {
  struct Case {
    const char* text;
    const char* host;
    const char* place;  // Text(): the journal's key, without the parameters
    Parameters parameters;
  };
  const Case cases[] = {
      {"postgresql://ops@db.example:5433/corvel?sslmode=verify-full&sslrootcert=/etc/corvel/ca.pem",
       "db.example",
       "postgresql://ops@db.example:5433/corvel",
       {P("sslmode", "verify-full"), P("sslrootcert", FromRoot("/etc/corvel/ca.pem"))}},
      // Decoded, in the order given; not a password for naming one in a file.
      {"postgresql://db.example/corvel?sslkey=%2Fk%2Fit%27s%20key.pem&sslcert=/k/c%5C1.pem"
       "&sslmode=require&sslcrl=/etc/password-crl.pem&application_name=bench%202%C3%BC",
       "db.example",
       "postgresql://db.example/corvel",
       {P("sslkey", FromRoot("/k/it's key.pem")), P("sslcert", FromRoot("/k/c\\1.pem")),
        P("sslmode", "require"), P("sslcrl", FromRoot("/etc/password-crl.pem")),
        P("application_name", "bench 2ü")}},
      {"postgresql://db.example/password_store?sslrootcert=/etc/password-ca.pem",
       "db.example",
       "postgresql://db.example/password_store",
       {P("sslrootcert", FromRoot("/etc/password-ca.pem"))}},
      // A relative file is the one beside the command, whatever libpq's working folder later.
      {"postgresql://db.example/corvel?sslrootcert=certs/ca.pem",
       "db.example",
       "postgresql://db.example/corvel",
       {P("sslrootcert", QDir::current().absoluteFilePath(QStringLiteral("certs/ca.pem")))}},
      {"postgresql://postgres@[::1]:5432/corvel?sslmode=verify-full",
       "::1",
       "postgresql://postgres@[::1]:5432/corvel",
       {P("sslmode", "verify-full")}},
      {"postgresql://[2001:DB8::10.0.0.7]/corvel",
       "2001:DB8::10.0.0.7",
       "postgresql://[2001:DB8::10.0.0.7]/corvel",
       {}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto place = ParseHistoryPlace(QString::fromUtf8(c.text), error);
    ASSERT_TRUE(place) << c.text << ": " << error;
    EXPECT_EQ(place->host, QString::fromLatin1(c.host)) << c.text;
    EXPECT_EQ(place->Text(), QString::fromLatin1(c.place));
    EXPECT_EQ(place->parameters, c.parameters) << c.text;
  }
}

#ifdef Q_OS_WIN
// Windows names a file in more ways; each reaches libpq as one absolute path with '/' (libpq
// opens either separator there). Read on a drive other than the working folder's, a drive-relative
// name is that drive's own working folder, its root in a fresh process.
TEST(HistoryPlace, MakesEveryWindowsFileNameAbsolute) {
  const QString here = QDir::currentPath();
  const QString drive = here.left(2);
  const QString other =
      drive.startsWith(u'C', Qt::CaseInsensitive) ? QStringLiteral("D:") : QStringLiteral("C:");
  const struct {
    QString given;
    QString reaches;
  } cases[] = {
      {QStringLiteral("C:\\certs\\ca.pem"), QStringLiteral("C:/certs/ca.pem")},
      {QStringLiteral("c:/certs/ca.pem"), QStringLiteral("C:/certs/ca.pem")},
      {QStringLiteral("C:\\certs\\..\\tls\\.\\ca.pem"), QStringLiteral("C:/tls/ca.pem")},
      {QStringLiteral("certs\\ca.pem"), here + QStringLiteral("/certs/ca.pem")},
      {QStringLiteral("\\certs\\ca.pem"), drive + QStringLiteral("/certs/ca.pem")},
      {drive + QStringLiteral("certs\\ca.pem"), here + QStringLiteral("/certs/ca.pem")},
      {other + QStringLiteral("ca.pem"), other + QStringLiteral("/ca.pem")},
      {QStringLiteral("\\\\server\\share\\ca.pem"), QStringLiteral("//server/share/ca.pem")},
  };
  for (const auto& c : cases) {
    const QString text = QStringLiteral("postgresql://db.example/corvel?sslrootcert=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(c.given));
    std::string error;
    const auto place = ParseHistoryPlace(text, error);
    ASSERT_TRUE(place) << c.given.toStdString() << ": " << error;
    EXPECT_EQ(place->Parameter(u"sslrootcert"), c.reaches) << c.given.toStdString();
  }
}
#endif

TEST(HistoryPlace, RefusesParametersThatCannotReachLibpqAsWritten) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"postgresql://db.example/corvel?sslmode=require&host=evil.example",
       "takes no parameter \"host\""},
      {"postgresql://db.example/corvel?dbname=other", "takes no parameter \"dbname\""},
      {"postgresql://db.example/corvel?sslmode=require&sslmode=disable", "sslmode twice"},
      {"postgresql://db.example/corvel?sslmode=verify_full", "not one libpq knows"},
      {"postgresql://db.example/corvel?sslmode=Verify-Full", "not one libpq knows"},
      {"postgresql://db.example/corvel?sslrootcert=/ca%2", "malformed %-escape"},
      {"postgresql://db.example/corvel?sslrootcert=/ca%zz.pem", "malformed %-escape"},
      {"postgresql://db.example/corvel?sslrootcert=/ca%FF.pem", "malformed %-escape"},
      {"postgresql://db.example/corvel?ssl%ZZmode=require", "malformed %-escape"},
      {"postgresql://db.example/corvel?sslrootcert=/a;b.pem", "';' or a control character"},
      {"postgresql://db.example/corvel?application_name=a%3Bb", "';' or a control character"},
      {"postgresql://db.example/corvel?sslrootcert=/a%0Ab.pem", "';' or a control character"},
      {"postgresql://db.example/corvel?sslmode=", "no value"},
      {"postgresql://db.example/corvel?sslmode", "no value"},
      {"postgresql://db.example/corvel?sslmode=require&&sslcrl=/c.pem", "without a name"},
      {"postgresql://db.example/corvel?", "without a name"},
      {"postgresql://[::1/corvel", "no usable host"},
      {"postgresql://[12345]/corvel", "no usable host"},
      {"postgresql://[1::2::3]/corvel", "no usable host"},
      {"postgresql://[1:2:3:4:5:6:7:8:9]/corvel", "no usable host"},
      {"postgresql://db.example:99999/corvel", "no usable host or port"},
      // A password anywhere it could be given, and never shown.
      {"postgresql://ops:s3cret@db.example/corvel?sslmode=require", "pgpass"},
      {"postgresql://db.example/corvel?sslmode=require&password=s3cret", "pgpass"},
      {"postgresql://db.example/corvel?PassWord=s3cret", "pgpass"},
      {"postgresql://db.example/corvel?pass%77ord=s3cret", "pgpass"},
      {"postgresql://db.example/corvel&password=s3cret", "pgpass"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseHistoryPlace(QString::fromLatin1(c.text), error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
  }
}

TEST(HistoryPlace, WarnsOfAServerOffThisMachineWithoutACheckedCertificate) {
  struct Case {
    const char* text;
    const char* server;  // null: no warning
  };
  const Case cases[] = {
      {"postgresql:///corvel", nullptr},
      {"postgresql://localhost/corvel", nullptr},
      {"postgresql://LocalHost:5433/corvel?sslmode=disable", nullptr},
      {"postgresql://127.0.0.5/corvel", nullptr},
      {"postgresql://[::1]/corvel", nullptr},
      {"postgresql://[0:0:0:0:0:0:0:1]/corvel", nullptr},
      {"postgresql://db.example/corvel?sslmode=verify-full&sslrootcert=/ca.pem", nullptr},
      {"postgresql://db.example/corvel?sslmode=verify-ca", nullptr},
      {"postgresql://db.example/corvel", "db.example"},
      {"postgresql://db.example/corvel?sslmode=require&sslrootcert=/ca.pem", "db.example"},
      {"postgresql://10.0.0.5/corvel?sslmode=prefer", "10.0.0.5"},
      // Names that only look like this machine.
      {"postgresql://127.0.0.1.example.net/corvel", "127.0.0.1.example.net"},
      {"postgresql://localhost.example.net/corvel", "localhost.example.net"},
      {"postgresql://[::2]/corvel", "[::2]"},
      {"postgresql://[2001:db8::1]:5432/corvel", "[2001:db8::1]"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto place = ParseHistoryPlace(QString::fromLatin1(c.text), error);
    ASSERT_TRUE(place) << c.text << ": " << error;
    const auto warning = UnverifiedServerWarning(*place);
    ASSERT_EQ(warning.has_value(), c.server != nullptr) << c.text;
    if (!warning) continue;
    EXPECT_EQ(*warning, "the history's server " + std::string(c.server) +
                            " is reached without a verified TLS connection: the records and the "
                            "login can be read or diverted on the way; add "
                            "sslmode=verify-full&sslrootcert=FILE to the DB string");
  }
  std::string error;
  EXPECT_FALSE(UnverifiedServerWarning(*ParseHistoryPlace(QStringLiteral("h.sqlite"), error)));
}

}  // namespace
}  // namespace corvel
