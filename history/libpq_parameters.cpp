/*
 * Splits the text after '?' into parameters, checks each one and returns them decoded, or stops at
 * the first fault with a reason. NamesAPassword is a separate, more lenient look at the same text
 * and belongs before the reading, because the reader's message repeats a name it does not take.
 * LibpqQuoted then serves whoever puts a value into a conninfo line.
 */
#include "history/libpq_parameters.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace corvel {
namespace {

// Names must match exactly, case included. A new parameter that holds a file must also go into
// FILE_PARAMETERS, or its path stays relative.
const QStringList TAKEN_PARAMETERS{QStringLiteral("sslmode"), QStringLiteral("sslrootcert"),
                                   QStringLiteral("sslcert"), QStringLiteral("sslkey"),
                                   QStringLiteral("sslcrl"),  QStringLiteral("application_name")};
const QStringList FILE_PARAMETERS{QStringLiteral("sslrootcert"), QStringLiteral("sslcert"),
                                  QStringLiteral("sslkey"), QStringLiteral("sslcrl")};
const QStringList SSL_MODES{QStringLiteral("disable"),   QStringLiteral("allow"),
                            QStringLiteral("prefer"),    QStringLiteral("require"),
                            QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// Qt's decoding lets a malformed escape through without an error, hence the pattern first. "a%2Fb"
// gives "a/b"; "50%" fails the pattern, and "%FF" passes it but is not UTF-8. A '+' stays a plus.
std::optional<QString> PercentDecoded(QStringView text) {
  static const QRegularExpression MALFORMED(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
  if (MALFORMED.match(text.toString()).hasMatch()) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString decoded = utf8(QByteArray::fromPercentEncoding(text.toUtf8()));
  if (utf8.hasError()) return std::nullopt;
  return decoded;
}

// Qt's PostgreSQL driver turns every ';' of its options into a space, and a control character
// would end or bend the conninfo line: neither reaches libpq as written.
bool ReachesLibpqIntact(const QString& value) {
  // Run on decoded text, so a ';' written as %3B is caught as well.
  return std::none_of(value.begin(), value.end(),
                      [](QChar c) { return c == u';' || c.category() == QChar::Other_Control; });
}

// libpq opens a relative file against the working directory of the moment; the file meant is
// the one beside the command as it was given. libpq 16's "system" (its own roots) is a word.
QString FileValue(const QString& name, const QString& value) {
  // Only `sslrootcert` has this word; for the other file parameters "system" is an ordinary file
  // name.
  if (name == QLatin1String("sslrootcert") && value == QLatin1String("system")) return value;
  return QFileInfo(value).absoluteFilePath();
}

std::string InQuotes(const QString& text) {
  return '"' + text.toStdString() + '"';
}

}  // namespace

// Looks for the word anywhere in the name, so `sslpassword` counts too. Escapes are decoded first:
// "pass%77ord" is found.
bool NamesAPassword(QStringView query) {
  const QList<QStringView> pieces = query.split(u'&');
  return std::any_of(pieces.begin(), pieces.end(), [](QStringView piece) {
    // Without a '=' indexOf gives -1, and left(-1) keeps the whole piece, so a bare "password" is
    // seen too.
    const QString name = QString::fromUtf8(
        QByteArray::fromPercentEncoding(piece.left(piece.indexOf(u'=')).toUtf8()));
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive);
  });
}

std::optional<std::vector<LibpqParameter>> ReadLibpqParameters(QStringView query,
                                                               std::string& error) {
  std::vector<LibpqParameter> parameters;
  // Empty pieces are kept, so an empty query or a trailing '&' ends in the error for a missing
  // name.
  for (const QStringView piece : query.split(u'&')) {
    // Only the first '=' divides: "application_name=a=b" has the value "a=b".
    const qsizetype equals = piece.indexOf(u'=');
    const auto name = PercentDecoded(piece.left(equals));
    if (!name) {
      error = "the DB string has a malformed %-escape in a parameter's name";
      return std::nullopt;
    }
    if (name->isEmpty()) {
      error = "the DB string has a parameter without a name (NAME=VALUE, joined by '&')";
      return std::nullopt;
    }
    if (!TAKEN_PARAMETERS.contains(*name)) {
      error = "the DB string takes no parameter " + InQuotes(*name) + ": only " +
              TAKEN_PARAMETERS.join(QStringLiteral(", ")).toStdString();
      return std::nullopt;
    }
    // Decoded names are compared, so "sslmode" and "ssl%6Dode" count as the same one.
    if (std::any_of(parameters.begin(), parameters.end(),
                    [&name](const LibpqParameter& p) { return p.name == *name; })) {
      error = "the DB string gives " + name->toStdString() + " twice";
      return std::nullopt;
    }
    // An empty optional means either no '=' or a bad escape. The next test looks at `equals` to
    // tell them apart, so it must stay ahead of the `!value` one.
    const auto value =
        equals < 0 ? std::optional<QString>() : PercentDecoded(piece.mid(equals + 1));
    if (equals < 0 || (value && value->isEmpty())) {
      error = "the DB string's " + name->toStdString() + " has no value (" + name->toStdString() +
              "=VALUE)";
      return std::nullopt;
    }
    if (!value) {
      error = "the DB string's " + name->toStdString() +
              " has a malformed %-escape (% and two hex digits, %2F for '/')";
      return std::nullopt;
    }
    if (!ReachesLibpqIntact(*value)) {
      error = "the DB string's " + name->toStdString() +
              " holds a ';' or a control character, which cannot reach PostgreSQL's library "
              "intact";
      return std::nullopt;
    }
    if (*name == QLatin1String("sslmode") && !SSL_MODES.contains(*value)) {
      error = "the DB string's sslmode " + InQuotes(*value) +
              " is not one libpq knows: " + SSL_MODES.join(QStringLiteral(", ")).toStdString();
      return std::nullopt;
    }
    parameters.push_back(
        {*name, FILE_PARAMETERS.contains(*name) ? FileValue(*name, *value) : *value});
  }
  return parameters;
}

// Backslashes go first; done second, they would double the ones added before quotes. it's becomes
// 'it\'s', and an empty value becomes '', which conninfo needs to show it is there.
QString LibpqQuoted(const QString& value) {
  QString quoted = value;
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'\'', QStringLiteral("\\'"));
  return u'\'' + quoted + u'\'';
}

}  // namespace corvel
