/*
 * Turns the arguments of the history listing program into a HistoryCommandLine: which database to
 * read, which records to keep and how to print them. The parser first splits the arguments and may
 * end the run with a reply of its own; after that each value is checked in turn, and the first bad
 * one ends parsing with a refusal that names it. Start dates are brought to one UTC form by
 * SinceAsUtcText, which can also be called on its own.
 */
#include "history/history_command_line.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>

#include "command_line/standard_options.h"
#include "session/history_choice.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-history";

// The %1 is filled with DB_TEXT when the parser is set up, so the rest of this text must not
// contain another %1.
constexpr auto DESCRIPTION =
    "Lists the provisioning history that corvel-provision records, newest first: when each "
    "tracker was given which settings, where, and how it went. The settings appear as a keyed "
    "fingerprint, never as values; no password is ever kept.\n"
    "\n"
    "%1 Records still waiting in the local journal are written to DB first.\n"
    "\n"
    "Formats: table (aligned columns on a terminal, tab-separated otherwise), csv (a header "
    "line of the keys; steps as JSON text in one column), jsonl (one JSON object per record). "
    "Keys: id, started, ms, station, slot, operator, port, imei, device_id, profile, fingerprint, "
    "result, failed_step, reason, steps, version, chain_id, seq, chain.\n"
    "\n"
    "Exit status: 0 listed (even nothing), 2 a usage error or a history that does not exist or "
    "cannot be read.";

// What DB may be in this platform's build.
#ifdef Q_OS_WIN
constexpr auto DB_TEXT =
    "DB is an SQLite file (default: %LOCALAPPDATA%\\corvel-config\\history.sqlite); PostgreSQL is "
    "not available in the Windows build.";
#else
constexpr auto DB_TEXT =
    "DB is an SQLite file (default: $XDG_DATA_HOME/corvel-config/history.sqlite) or "
    "postgresql://[user@][host][:port]/dbname, over TLS with "
    "?sslmode=verify-full&sslrootcert=FILE; the password comes from ~/.pgpass, PGPASSWORD or a "
    "service file.";
#endif

// Checks the form only: no check digit is computed, so fifteen zeros pass.
bool IsImei(const QString& text) {
  static const QRegularExpression IMEI(QStringLiteral("^[0-9]{15}$"));
  return IMEI.match(text).hasMatch();
}

}  // namespace

// Gives the moment as UTC text with milliseconds, or nothing when the text does not fit the
// pattern or names no real date, time or offset. For example, 2026-12-15T09:30:00+01:00 becomes
// 2026-12-15T08:30:00.000Z.
std::optional<QString> SinceAsUtcText(const QString& text) {
  static const QRegularExpression ISO(
      QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                     "(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,9}))?)?"
                     "(Z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
  const auto match = ISO.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  // The fraction is cut or padded to three digits before it is read as a number: .5 becomes 500
  // ms, not 5, and .123456 becomes 123.
  const int ms =
      match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
  // Groups that did not take part are empty and convert to 0, so a bare date means midnight and
  // 09:30 means 09:30:00.
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                   ms);
  // The pattern checks digits, not the calendar: 2026-02-30 or an hour of 24 gets this far and is
  // refused here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  int offset = 0;
  // Group 9 is the sign, absent for Z and for a time without an offset; both keep offset 0, which
  // is UTC.
  if (match.hasCaptured(9)) {
    const int hours = match.captured(10).toInt();
    const int minutes = match.captured(11).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    // Seconds east of UTC: +01:00 gives 3600 and -05:30 gives -19800. Minutes left out, as in +01,
    // count as 0.
    offset = (hours * 3600 + minutes * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
  }
  const QDateTime at(date, time, Qt::OffsetFromUTC, offset);
  return at.toUTC().toString(Qt::ISODateWithMs);
}

HistoryCommandLine ParseHistoryCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // Both texts are read as Latin-1, so they should stay plain ASCII; a UTF-8 character beyond it
  // would show as several wrong ones.
  parser.setApplicationDescription(
      QString::fromLatin1(DESCRIPTION).arg(QString::fromLatin1(DB_TEXT)));
  StandardOptions standard(PROGRAM, parser);
  const QCommandLineOption history(
      QStringLiteral("history"),
      QStringLiteral("The history to list: %1.").arg(QLatin1String(HISTORY_DB_HELP)),
      QStringLiteral("DB"));
  const QCommandLineOption imei(QStringLiteral("imei"),
                                QStringLiteral("Only the tracker with this IMEI (15 digits)."),
                                QStringLiteral("IMEI"));
  const QCommandLineOption station(QStringLiteral("station"),
                                   QStringLiteral("Only the records of this station."),
                                   QStringLiteral("NAME"));
  const QCommandLineOption operatorName(QStringLiteral("operator"),
                                        QStringLiteral("Only the records of this operator."),
                                        QStringLiteral("NAME"));
  const QCommandLineOption since(
      QStringLiteral("since"),
      QStringLiteral("Only sessions started at or after DATE: an ISO 8601 date or date-time, "
                     "UTC unless it gives its offset (2026-12-15, 2026-12-15T09:30, "
                     "2026-12-15T09:30:00+01:00)."),
      QStringLiteral("DATE"));
  const QCommandLineOption failed(QStringLiteral("failed"),
                                  QStringLiteral("Only the sessions that failed."));
  const QCommandLineOption format(QStringLiteral("format"),
                                  QStringLiteral("table (the default), csv or jsonl."),
                                  QStringLiteral("FORMAT"));
  for (const auto* option : {&history, &imei, &station, &operatorName, &since, &failed, &format}) {
    parser.addOption(*option);
  }
  // A reply here ends the call before any option is looked at, so the checks below work on
  // arguments that have been parsed.
  if (auto reply = standard.Parse(arguments)) {
    return EndedWith<HistoryCommandLine>(std::move(*reply));
  }
  const auto refuse = [&standard](const QString& reason) {
    return EndedWith<HistoryCommandLine>(standard.Refusal(reason));
  };

  HistoryCommandLine line;
  if (!parser.positionalArguments().isEmpty()) {
    return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]));
  }
  // Without the isSet test, an explicit empty DB would look the same as the option left out and
  // would silently list the default history.
  if (parser.isSet(history) && parser.value(history).isEmpty()) {
    return refuse(QStringLiteral("an empty --history DB"));
  }
  line.db = parser.value(history);
  if (parser.isSet(imei)) {
    if (!IsImei(parser.value(imei))) {
      return refuse(QStringLiteral("--imei takes 15 digits, not '%1'").arg(parser.value(imei)));
    }
    line.filter.imei = parser.value(imei);
  }
  if (parser.isSet(station)) {
    if (parser.value(station).isEmpty()) return refuse(QStringLiteral("an empty --station NAME"));
    line.filter.station = parser.value(station);
  }
  if (parser.isSet(operatorName)) {
    if (parser.value(operatorName).trimmed().isEmpty()) {
      return refuse(QStringLiteral("an empty --operator NAME"));
    }
    // Trimmed just as HistoryChoiceOptions::Read trims the name before it is recorded, so blanks
    // around the argument do not prevent a match.
    line.filter.operatorName = parser.value(operatorName).trimmed();
  }
  if (parser.isSet(since)) {
    const auto utc = SinceAsUtcText(parser.value(since));
    if (!utc) {
      return refuse(QStringLiteral("--since takes an ISO 8601 date or date-time "
                                   "(2026-12-15, 2026-12-15T09:30:00Z), not '%1'")
                        .arg(parser.value(since)));
    }
    line.filter.since = *utc;
  }
  line.filter.failedOnly = parser.isSet(failed);
  // Names are compared exactly, so CSV in capitals is refused. Without the option, the format
  // keeps the value it was created with.
  if (parser.isSet(format)) {
    const QString name = parser.value(format);
    if (name == QLatin1String("table")) {
      line.format = HistoryFormat::Table;
    } else if (name == QLatin1String("csv")) {
      line.format = HistoryFormat::Csv;
    } else if (name == QLatin1String("jsonl")) {
      line.format = HistoryFormat::Jsonl;
    } else {
      return refuse(QStringLiteral("--format is table, csv or jsonl, not '%1'").arg(name));
    }
  }
  // Set last, once every check has passed; the refusals above return an object of their own, not
  // this half-filled line.
  line.action = HistoryCommandLine::Action::List;
  return line;
}

}  // namespace corvel
