#include "history/history_place.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "history/server_host.h"

namespace corvel {
namespace {

// Matched with its case, and its length is also where ParsePostgres starts to read.
constexpr auto SCHEME = "postgresql://";
constexpr auto FOLDER = "corvel-config";

// Where libpq looks for a password file on this platform.
#ifdef Q_OS_WIN
constexpr auto PASSWORD_FILE = "%APPDATA%\\postgresql\\pgpass.conf (readable by the user alone)";
#else
constexpr auto PASSWORD_FILE = "~/.pgpass (mode 600)";
#endif

// Takes no argument on purpose of its use: the message is built without the DB string, so it
// cannot repeat the password.
std::string PasswordMessage() {
  return std::string(
             "the history's DB string holds a password: it never goes on the command "
             "line. Give the PostgreSQL password the server's own ways: a line in ") +
         PASSWORD_FILE + ", the PGPASSWORD environment variable, or a service file (PGSERVICEFILE)";
}

// On Windows both locations are the user's local application data, stated here rather than
// left to Qt's mapping: %LOCALAPPDATA% when it names a folder (as Windows sets it), else the
// known folder Qt finds. On Linux the XDG folders, through Qt.
QString BaseFolder([[maybe_unused]] QStandardPaths::StandardLocation location) {
#ifdef Q_OS_WIN
  const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
  // A relative value would make the files depend on the working directory, so it is passed over
  // like an empty one.
  if (!local.isEmpty() && QDir::isAbsolutePath(local)) return local;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
  return QStandardPaths::writableLocation(location);
#endif
}

// Only joins the path; no folder or file is made here.
QString InFolder(QStandardPaths::StandardLocation location, const char* name) {
  return QDir(BaseFolder(location))
      .filePath(QString::fromLatin1(FOLDER) + u'/' + QString::fromLatin1(name));
}

// An IPv6 host is written between brackets, as in a URL.
QString HostText(const QString& host) {
  // Without the brackets the port could not be told from the address: ::1 with port 5433 would
  // read ::1:5433.
  return host.contains(u':') ? u'[' + host + u']' : host;
}

// host[:port] or [ipv6][:port]; false when neither.
bool ReadHostPort(const QString& text, HistoryPlace& place) {
  // The first group may be empty, so "" and ":5433" both match and leave the host to libpq. The
  // second is captured only for a bracketed host.
  static const QRegularExpression HOST_PORT(
      QStringLiteral("^(?:([A-Za-z0-9_.-]*)|\\[([0-9A-Fa-f:.]+)\\])(?::([0-9]{1,5}))?$"));
  const auto match = HOST_PORT.match(text);
  if (!match.hasMatch()) return false;
  const bool bracketed = match.hasCaptured(2);
  // The pattern limits only the characters, so [1:2] gets this far and needs the real check.
  if (bracketed && !IsIpv6Literal(match.captured(2))) return false;
  place.host = bracketed ? match.captured(2) : match.captured(1);
  if (match.hasCaptured(3)) {
    place.port = match.captured(3).toInt();
    // Five digits reach 99999 and may be 0, so the range is checked after the pattern. `place` may
    // already be partly filled when this returns false; the caller drops it.
    if (place.port < 1 || place.port > 65535) return false;
  }
  return true;
}

std::optional<HistoryPlace> ParsePostgres(const QString& text, std::string& error) {
  const QString rest = text.mid(static_cast<qsizetype>(std::char_traits<char>::length(SCHEME)));
  const qsizetype question = rest.indexOf(u'?');
  const QString where = question < 0 ? rest : rest.left(question);
  const QString query = question < 0 ? QString() : rest.mid(question + 1);
  const qsizetype slash = where.indexOf(u'/');
  const QString authority = slash < 0 ? where : where.left(slash);
  // The last '@' ends the user part, so an earlier one stays inside the user, where the checks
  // below refuse it.
  const qsizetype at = authority.lastIndexOf(u'@');
  // Before any message that shows the string.
  if ((at >= 0 && authority.left(at).contains(u':')) ||
      where.contains(QStringLiteral("password="), Qt::CaseInsensitive) ||
      (question >= 0 && NamesAPassword(query))) {
    error = PasswordMessage();
    return std::nullopt;
  }
  // Must come before the database is cut out: with `slash` at -1, mid(slash + 1) would take the
  // whole of `where` as the name.
  if (slash < 0) {
    error = "the DB string " + text.toStdString() +
            " names no database: postgresql://[user@][host][:port]/dbname";
    return std::nullopt;
  }
  HistoryPlace place;
  place.kind = HistoryPlace::Kind::Postgres;
  place.user = at >= 0 ? authority.left(at) : QString();
  place.database = where.mid(slash + 1);
  // At least one character is needed, so an empty database is refused, and so is an empty user in
  // front of an '@'. With no '@' the user stays empty and is not checked.
  static const QRegularExpression NAME(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  if (!NAME.match(place.database).hasMatch() || (at >= 0 && !NAME.match(place.user).hasMatch())) {
    error = "the DB string " + text.toStdString() +
            " is not postgresql://[user@][host][:port]/dbname (letters, digits, '_', '.', '-')";
    return std::nullopt;
  }
  // Without a user `at` is -1, so this takes the authority from its start.
  if (!ReadHostPort(authority.mid(at + 1), place)) {
    error = "the DB string " + text.toStdString() + " has no usable host or port (1..65535)";
    return std::nullopt;
  }
  if (question >= 0) {
    auto parameters = ReadLibpqParameters(query, error);
    if (!parameters) return std::nullopt;
    place.parameters = std::move(*parameters);
  }
  return place;
}

}  // namespace

QString HistoryPlace::Text() const {
  if (kind == Kind::Sqlite) return path;
  QString text = QString::fromLatin1(SCHEME);
  if (!user.isEmpty()) text += user + u'@';
  text += HostText(host);
  if (port > 0) text += u':' + QString::number(port);
  return text + u'/' + database;
}

// Only the host is replaced, and in a copy: user, port and database still tell places apart. An
// empty host is kept as it is, since libpq then chooses the server.
QString HistoryPlace::JournalKey() const {
  if (kind == Kind::Sqlite || host.isEmpty() || !IsThisMachine(host)) return Text();
  HistoryPlace loopback = *this;
  loopback.host = QStringLiteral("localhost");
  return loopback.Text();
}

// The first parameter of that name wins. One given with an empty value looks the same as one not
// given.
QString HistoryPlace::Parameter(QStringView name) const {
  for (const LibpqParameter& parameter : parameters) {
    if (parameter.name == name) return parameter.value;
  }
  return {};
}

std::optional<HistoryPlace> ParseHistoryPlace(const QString& text, std::string& error) {
  if (text.startsWith(QLatin1String(SCHEME))) return ParsePostgres(text, error);
  if (text.contains(QStringLiteral("://"))) {
    error = "the DB string " + text.toStdString() +
            " is neither a file path nor postgresql://[user@][host][:port]/dbname";
    return std::nullopt;
  }
  HistoryPlace place;
  // A relative path is fixed against the current folder now, so the place keeps its meaning if
  // that folder changes later. The file need not exist, and `kind` keeps its default, Sqlite.
  place.path = QFileInfo(text.isEmpty() ? DefaultHistoryPath() : text).absoluteFilePath();
  return place;
}

std::optional<std::string> UnverifiedServerWarning(const HistoryPlace& place) {
  if (place.kind != HistoryPlace::Kind::Postgres || IsThisMachine(place.host)) return std::nullopt;
  // Looks at the DB string's own sslmode. Every value but the two below, and none at all, brings
  // the warning.
  const QString mode = place.Parameter(u"sslmode");
  if (mode == QLatin1String("verify-full") || mode == QLatin1String("verify-ca")) {
    return std::nullopt;
  }
  return "the history's server " + HostText(place.host).toStdString() +
         " is reached without a verified TLS connection: the records and the login can be read "
         "or diverted on the way; add sslmode=verify-full&sslrootcert=FILE to the DB string";
}

QString DefaultHistoryPath() {
  return InFolder(QStandardPaths::GenericDataLocation, "history.sqlite");
}

QString DefaultHistoryKeyPath() {
  return InFolder(QStandardPaths::GenericConfigLocation, "history.key");
}

QString DefaultHistoryJournalPath() {
  return InFolder(QStandardPaths::GenericDataLocation, "history.journal");
}

}  // namespace corvel
