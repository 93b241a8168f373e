// Where a history lives: an SQLite file for one station, or a PostgreSQL database that several
// stations share. The text an operator gives (--history) is read here; a password in it is
// refused, since the server's own ways (.pgpass, PGPASSWORD, a service file) keep it instead.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "history/libpq_parameters.h"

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
  // PostgreSQL: the DB string's ?sslmode=...&sslrootcert=..., in their order.
  std::vector<LibpqParameter> parameters;

  // For people: the absolute path, or the postgresql:// string without its parameters.
  QString Text() const;
  // How the journal knows the database its records wait for: Text() (no parameters, so records
  // left waiting while one CA file was named are written when another reaches the database),
  // with the loopback names (localhost, 127.0.0.0/8, ::1) as one.
  QString JournalKey() const;
  // The value of the parameter `name`; empty when the string does not give it.
  QString Parameter(QStringView name) const;
};

// `text` empty: the default file. Nullopt with the reason for a string that cannot be used.
std::optional<HistoryPlace> ParseHistoryPlace(const QString& text, std::string& error);

// The warning (one line, without the program's name) for a PostgreSQL server off this machine
// that is reached without checking its certificate; nullopt when there is nothing to warn of.
std::optional<std::string> UnverifiedServerWarning(const HistoryPlace& place);

// The default files, all made on first use. Linux: the history and the journal in
// $XDG_DATA_HOME/corvel-config, the key in $XDG_CONFIG_HOME/corvel-config. Windows: all three in
// %LOCALAPPDATA%\corvel-config.
QString DefaultHistoryPath();         // history.sqlite
QString DefaultHistoryKeyPath();      // history.key
QString DefaultHistoryJournalPath();  // history.journal

}  // namespace corvel
