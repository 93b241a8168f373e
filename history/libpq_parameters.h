// The libpq parameters a PostgreSQL DB string may carry after '?': the TLS ones and the
// application's name. Nothing that changes which database is meant (the journal keys its records
// by the place without them) and nothing secret.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <vector>

namespace corvel {

struct LibpqParameter {
  QString name;
  QString value;  // percent-decoded; a file made absolute
  bool operator==(const LibpqParameter&) const = default;
};

// Whether a parameter of `query` (the text after '?') is named for a password, however spelt:
// the caller refuses the string without showing any of it.
bool NamesAPassword(QStringView query);

// The parameters of `query` in their order; nullopt with the reason (one line, without the
// program's name).
std::optional<std::vector<LibpqParameter>> ReadLibpqParameters(QStringView query,
                                                               std::string& error);

// `value` as libpq reads a conninfo value: between quotes, its quotes and backslashes escaped.
QString LibpqQuoted(const QString& value);

}  // namespace corvel
