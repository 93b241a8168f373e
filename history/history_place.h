// Where a history lives: an SQLite file for one station, or a PostgreSQL database that several
// stations share. The text an operator gives (--history) is read here; a password in it is
// refused, since the server's own ways (.pgpass, PGPASSWORD, a service file) keep it instead.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace corvel {

struct HistoryPlace {
  enum class Kind { Sqlite, Postgres };
  Kind kind = Kind::Sqlite;
  QString path;  // SQLite: absolute
  // PostgreSQL: empty user or host, or port -1, leave the choice to libpq (PGUSER, PGHOST, ...).
  QString user;
  QString host;
  int port = -1;
  QString database;

  // For people and for the journal's entries: the absolute path, or the postgresql:// string.
  QString Text() const;
};

// `text` empty: the default file. Nullopt with the reason for a string that cannot be used.
std::optional<HistoryPlace> ParseHistoryPlace(const QString& text, std::string& error);

// $XDG_DATA_HOME/corvel-config/history.sqlite
QString DefaultHistoryPath();
// $XDG_CONFIG_HOME/corvel-config/history.key
QString DefaultHistoryKeyPath();
// $XDG_DATA_HOME/corvel-config/history.journal
QString DefaultHistoryJournalPath();

}  // namespace corvel
