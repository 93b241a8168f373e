#include "history/history_place.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace corvel {
namespace {

constexpr auto SCHEME = "postgresql://";
constexpr auto FOLDER = "corvel-config";

std::string PasswordMessage() {
  return "the history's DB string holds a password: it never goes on the command line. Give "
         "the PostgreSQL password the server's own ways: a line in ~/.pgpass (mode 600), the "
         "PGPASSWORD environment variable, or a service file (PGSERVICEFILE)";
}

// On Windows both locations are the user's local application data, stated here rather than
// left to Qt's mapping: %LOCALAPPDATA% when it names a folder (as Windows sets it), else the
// known folder Qt finds. On Linux the XDG folders, through Qt.
QString BaseFolder([[maybe_unused]] QStandardPaths::StandardLocation location) {
#ifdef Q_OS_WIN
  const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
  if (!local.isEmpty() && QDir::isAbsolutePath(local)) return local;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
  return QStandardPaths::writableLocation(location);
#endif
}

QString InFolder(QStandardPaths::StandardLocation location, const char* name) {
  return QDir(BaseFolder(location))
      .filePath(QString::fromLatin1(FOLDER) + u'/' + QString::fromLatin1(name));
}

std::optional<HistoryPlace> ParsePostgres(const QString& text, std::string& error) {
  const QString rest = text.mid(static_cast<qsizetype>(std::char_traits<char>::length(SCHEME)));
  const qsizetype slash = rest.indexOf(u'/');
  if (slash < 0) {
    error = "the DB string " + text.toStdString() +
            " names no database: postgresql://[user@][host][:port]/dbname";
    return std::nullopt;
  }
  const QString authority = rest.left(slash);
  const QString database = rest.mid(slash + 1);
  QString hostPort = authority;
  HistoryPlace place;
  place.kind = HistoryPlace::Kind::Postgres;
  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    const QString user = authority.left(at);
    if (user.contains(u':')) {
      error = PasswordMessage();
      return std::nullopt;
    }
    place.user = user;
    hostPort = authority.mid(at + 1);
  }
  if (database.contains(QStringLiteral("password"), Qt::CaseInsensitive)) {
    error = PasswordMessage();
    return std::nullopt;
  }
  static const QRegularExpression NAME(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  static const QRegularExpression HOST_PORT(
      QStringLiteral("^([A-Za-z0-9_.-]*)(?::([0-9]{1,5}))?$"));
  if (!NAME.match(database).hasMatch() || (at >= 0 && !NAME.match(place.user).hasMatch())) {
    error = "the DB string " + text.toStdString() +
            " is not postgresql://[user@][host][:port]/dbname (letters, digits, '_', '.', '-')";
    return std::nullopt;
  }
  const auto hostMatch = HOST_PORT.match(hostPort);
  if (!hostMatch.hasMatch()) {
    error = "the DB string " + text.toStdString() + " has no usable host or port";
    return std::nullopt;
  }
  place.host = hostMatch.captured(1);
  if (hostMatch.hasCaptured(2)) {
    const int port = hostMatch.captured(2).toInt();
    if (port < 1 || port > 65535) {
      error = "the DB string " + text.toStdString() + " has a port outside 1..65535";
      return std::nullopt;
    }
    place.port = port;
  }
  place.database = database;
  return place;
}

}  // namespace

QString HistoryPlace::Text() const {
  if (kind == Kind::Sqlite) return path;
  QString text = QString::fromLatin1(SCHEME);
  if (!user.isEmpty()) text += user + u'@';
  text += host;
  if (port > 0) text += u':' + QString::number(port);
  return text + u'/' + database;
}

std::optional<std::string> HistoryKindUnavailable(const QString& text) {
  if (POSTGRES_HISTORY || !text.startsWith(QLatin1String(SCHEME))) return std::nullopt;
  return "PostgreSQL is not available in the Windows build: give the history as an SQLite file";
}

std::optional<HistoryPlace> ParseHistoryPlace(const QString& text, std::string& error) {
  if (auto unavailable = HistoryKindUnavailable(text)) {
    error = std::move(*unavailable);
    return std::nullopt;
  }
  if (text.startsWith(QLatin1String(SCHEME))) return ParsePostgres(text, error);
  if (text.contains(QStringLiteral("://"))) {
    error = "the DB string " + text.toStdString() +
            " is neither a file path nor postgresql://[user@][host][:port]/dbname";
    return std::nullopt;
  }
  HistoryPlace place;
  place.path = QFileInfo(text.isEmpty() ? DefaultHistoryPath() : text).absoluteFilePath();
  return place;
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
