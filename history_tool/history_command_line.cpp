/*
 * Turns corvel-history's arguments into one HistoryCommandLine: an action with its settings, or a
 * reply that ends the run. The arguments are parsed once, then the modes are tried in a fixed
 * order: --label, --init-server, then --verify and the plain listing, which share the reading of
 * the history and the filters. The first rule broken decides the refusal. Dates pass through
 * SinceAsUtcText, so the filter holds its bounds in one UTC form whatever offset was typed.
 */
#include "history_tool/history_command_line.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

#include "command_line/standard_options.h"
#include "history/history_choice.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-history";

// QString::arg puts DB_TEXT in place of %1 when the parser is set up; any other % followed by a
// digit in this text would count as a place marker too. It is read as Latin-1, so it should stay
// plain ASCII. The keys and exit statuses told here are only text and have to be kept in step with
// the code by hand.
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
    "result, failed_step, reason, steps, version, chain_id, seq, chain. html is a delivery report: "
    "one self-contained page (no script, prints on A4) with the period, stations, operators and "
    "profiles, the configured, skipped and failed counts, the first-pass yield (the share of "
    "IMEIs whose first record listed is ok; records without an IMEI count as failed and are left "
    "out of it), trackers per hour, failures by step and reason, and the records, newest first.\n"
    "\n"
    "Exit status: 0 listed (even nothing), 2 a usage error or a history that does not exist or "
    "cannot be read.\n"
    "\n"
    "--verify walks every station's chain of records (each record is linked to the one before by "
    "an HMAC under the history key) and prints a line per fault: FAULT station=S chain=C seq=N "
    "id=I: changed, missing, added or out of order; then the count of stations, chains and "
    "records. The end of this machine's own chains is checked against its journal; the end of "
    "another station's chain can only be checked on that station. Exit status 0 no fault, 1 a "
    "fault, 2 a usage error, a missing or wrong key, or a history that cannot be read.\n"
    "\n"
    "--init-server DB, run by the owner of a PostgreSQL database, makes the history's tables (or "
    "brings an older history to version 3), makes the records append-only (UPDATE and DELETE "
    "refused, TRUNCATE left to the owner alone), grants each --grant ROLE only what a station "
    "needs: to connect, insert records and read them, and write its live rows; and each "
    "--grant-read ROLE only to connect and read the records and the live rows. Exit status 0 "
    "done, 2 otherwise.\n"
    "\n"
    "--label IMEI makes the label of that tracker's latest ok record again (its device ID, "
    "profile, date and station as recorded) and prints IMEI: printed, IMEI: written to "
    "DIR/IMEI.pdf or IMEI: failed: the reason. Exit status 0 printed or written, 1 no ok record "
    "of IMEI or the label failed, 2 a usage error.";

// What DB may be in this platform's build.
#ifdef Q_OS_WIN
constexpr auto DB_TEXT =
    "DB is an SQLite file (default: %LOCALAPPDATA%\\corvel-config\\history.sqlite) or "
    "postgresql://[user@][host][:port]/dbname, over TLS with "
    "?sslmode=verify-full&sslrootcert=FILE; the password comes from "
    "%APPDATA%\\postgresql\\pgpass.conf, PGPASSWORD or a service file.";
#else
constexpr auto DB_TEXT =
    "DB is an SQLite file (default: $XDG_DATA_HOME/corvel-config/history.sqlite) or "
    "postgresql://[user@][host][:port]/dbname, over TLS with "
    "?sslmode=verify-full&sslrootcert=FILE; the password comes from ~/.pgpass, PGPASSWORD or a "
    "service file.";
#endif

// Looks at the form alone, the digits and their count; the check digit that ends an IMEI is not
// computed.
bool IsImei(const QString& text) {
  static const QRegularExpression IMEI(QStringLiteral("^[0-9]{15}$"));
  return IMEI.match(text).hasMatch();
}

}  // namespace

std::optional<QString> SinceAsUtcText(const QString& text) {
  // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 its sign, 10
  // and 11 the offset's hours and minutes. The code below reads them by number, so a new group
  // shifts those after it. A zone needs a time before it; seconds, and the offset's minutes, may
  // be left out.
  static const QRegularExpression ISO(
      QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                     "(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,9}))?)?"
                     "(Z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
  const auto match = ISO.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  // The fraction is padded on the right and cut, not rounded: ".5" becomes 500 ms and ".1239"
  // becomes 123 ms.
  const int ms =
      match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
  // A group that took no part reads as an empty text, which toInt makes 0: a bare date is
  // midnight, and 09:30 has zero seconds.
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                   ms);
  // The pattern checks only the count of digits; 2026-02-30 or 25:00 gets past it and is refused
  // here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  int offset = 0;
  // Only a signed offset captures group 9. "Z" and no zone at all both leave the offset at 0,
  // which is UTC.
  if (match.hasCaptured(9)) {
    const int hours = match.captured(10).toInt();
    const int minutes = match.captured(11).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    // In seconds east of UTC: "+01:00" gives 3600, "-05:30" gives -19800. The sign covers the
    // minutes as well as the hours.
    offset = (hours * 3600 + minutes * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
  }
  const QDateTime at(date, time, Qt::OffsetFromUTC, offset);
  // 2026-12-15T09:30:00+01:00 comes out as 2026-12-15T08:30:00.000Z; the milliseconds are written
  // even when they are zero.
  return at.toUTC().toString(Qt::ISODateWithMs);
}

HistoryCommandLine ParseHistoryCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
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
  const QCommandLineOption until(
      QStringLiteral("until"),
      QStringLiteral("Only sessions started before DATE (as --since): --since 2026-12-15 --until "
                     "2026-12-16 is one day."),
      QStringLiteral("DATE"));
  const QCommandLineOption failed(QStringLiteral("failed"),
                                  QStringLiteral("Only the sessions that failed."));
  const QCommandLineOption format(QStringLiteral("format"),
                                  QStringLiteral("table (the default), csv, jsonl or html."),
                                  QStringLiteral("FORMAT"));
  const QCommandLineOption verify(QStringLiteral("verify"),
                                  QStringLiteral("Checks every chain of records instead of listing "
                                                 "them (with --station: that station's)."));
  const QCommandLineOption historyKey(
      QStringLiteral("history-key"),
      QStringLiteral("With --verify: the key the history was written with (default: %1).")
          .arg(QLatin1String(DEFAULT_HISTORY_KEY_HELP)),
      QStringLiteral("FILE"));
  const QCommandLineOption initServer(
      QStringLiteral("init-server"),
      QStringLiteral("Makes (or migrates) the PostgreSQL history DB as its owner, append-only."),
      QStringLiteral("DB"));
  const QCommandLineOption grant(
      QStringLiteral("grant"),
      QStringLiteral("With --init-server: lets the station role ROLE record (may be repeated)."),
      QStringLiteral("ROLE"));
  const QCommandLineOption grantRead(
      QStringLiteral("grant-read"),
      QStringLiteral("With --init-server: lets ROLE read the records and the stations' live "
                     "rows, nothing else (may be repeated)."),
      QStringLiteral("ROLE"));
  const QCommandLineOption label(
      QStringLiteral("label"),
      QStringLiteral("Makes the label of the tracker's latest ok record again, with "
                     "--label-printer or --label-dir."),
      QStringLiteral("IMEI"));
  // These options belong to the label module but join the same parser, so they turn up in
  // optionNames() like the others and the other modes refuse them.
  const LabelChoiceOptions labelOptions;
  // An option built above but left out of this list stays unknown to the parser: typing it is an
  // error and isSet never finds it.
  for (const auto* option :
       {&history, &imei, &station, &operatorName, &since, &until, &failed, &format, &verify,
        &historyKey, &initServer, &grant, &grantRead, &label}) {
    parser.addOption(*option);
  }
  labelOptions.AddTo(parser);
  // The parser's answers below come from this call, so it follows the last option added. A reply
  // here is the whole result, and no mode is looked at.
  if (auto reply = standard.Parse(arguments)) {
    return EndedWith<HistoryCommandLine>(std::move(*reply));
  }
  // Each refusal is a new HistoryCommandLine, so it drops whatever line has gathered by then.
  const auto refuse = [&standard](const QString& reason) {
    return EndedWith<HistoryCommandLine>(standard.Refusal(reason));
  };

  // The action starts as Refuse and is set just before a mode returns its line, so a path that
  // forgot to set it would not run as a listing.
  HistoryCommandLine line;
  if (!parser.positionalArguments().isEmpty()) {
    return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]));
  }
  // What each mode may be given besides its own options.
  const auto onlyBeside = [&parser](std::initializer_list<const QCommandLineOption*> allowed,
                                    const QString& mode) -> std::optional<QString> {
    // optionNames() holds the names as typed, so each is looked for among all the names of an
    // allowed option. The mode's own option is in there too and has to be in its allowed list.
    // With --verify --imei X the answer is "--verify takes no --imei".
    for (const QString& name : parser.optionNames()) {
      const bool fits = std::any_of(allowed.begin(), allowed.end(), [&name](const auto* option) {
        return option->names().contains(name);
      });
      if (!fits) return QStringLiteral("%1 takes no --%2").arg(mode, name);
    }
    return std::nullopt;
  };
  // A label option without --label also comes in here, to be refused by name; otherwise the
  // listing would run and silently ignore it.
  if (parser.isSet(label) || labelOptions.AnyGiven(parser)) {
    if (!parser.isSet(label)) {
      for (const auto* option : {&labelOptions.printer, &labelOptions.folder, &labelOptions.size}) {
        if (parser.isSet(*option)) {
          return refuse(QStringLiteral("--%1 goes with --label").arg(option->names().constFirst()));
        }
      }
    }
    if (auto refusal = onlyBeside(
            {&label, &history, &labelOptions.printer, &labelOptions.folder, &labelOptions.size},
            QStringLiteral("--label"))) {
      return refuse(*refusal);
    }
    if (!IsImei(parser.value(label))) {
      return refuse(QStringLiteral("--label takes 15 digits, not '%1'").arg(parser.value(label)));
    }
    if (auto refusal = labelOptions.Read(parser, line.label)) return refuse(*refusal);
    if (!line.label.Enabled()) {
      return refuse(QStringLiteral("--label needs --label-printer NAME or --label-dir DIR"));
    }
    // An empty db stands for the default file. An empty DB typed by the user, as an unset shell
    // variable gives, would therefore open a history nobody named, so it is refused while a
    // missing --history is fine.
    if (parser.isSet(history) && parser.value(history).isEmpty()) {
      return refuse(QStringLiteral("an empty --history DB"));
    }
    line.db = parser.value(history);
    line.labelImei = parser.value(label).toStdString();
    line.action = HistoryCommandLine::Action::Label;
    return line;
  }
  if (parser.isSet(initServer)) {
    if (auto refusal =
            onlyBeside({&initServer, &grant, &grantRead}, QStringLiteral("--init-server"))) {
      return refuse(*refusal);
    }
    // Empty would mean the default file here too, and the set-up would then be done on the wrong
    // history.
    if (parser.value(initServer).isEmpty())
      return refuse(QStringLiteral("--init-server needs a DB"));
    // Pairs each option with the list it fills, so that both kinds of role pass the same checks
    // and the refusal names the option that was typed.
    for (const auto& [option, roles] :
         {std::pair{&grant, &line.grants}, std::pair{&grantRead, &line.readers}}) {
      const QString name = option->names().constFirst();
      for (const QString& role : parser.values(*option)) {
        // PostgreSQL keeps 63 bytes of a name and cuts the rest, so a longer one could end up
        // meaning another role. The limit is in UTF-8 bytes, not characters: 32 letters of two
        // bytes each make 64 and are refused.
        if (role.isEmpty() || role.toUtf8().size() > 63) {
          return refuse(
              QStringLiteral("--%1 takes a role name of 1 to 63 bytes, not '%2'").arg(name, role));
        }
        *roles << role;
      }
    }
    // One role, one set of rights: each grant starts by taking the other's away.
    for (const QString& role : std::as_const(line.readers)) {
      // Only a role in both lists is refused; one repeated within a single list is kept as often
      // as it was given.
      if (line.grants.contains(role)) {
        return refuse(
            QStringLiteral("%1 is given both --grant and --grant-read: a role is a station or "
                           "a reader")
                .arg(role));
      }
    }
    line.db = parser.value(initServer);
    line.action = HistoryCommandLine::Action::InitServer;
    return line;
  }
  // Reached only without --init-server, where the grants would otherwise be dropped without a
  // word.
  if (parser.isSet(grant)) return refuse(QStringLiteral("--grant goes with --init-server"));
  if (parser.isSet(grantRead)) {
    return refuse(QStringLiteral("--grant-read goes with --init-server"));
  }
  // Unlike the two modes above, --verify does not return here: it goes on to the shared reading of
  // --history and --station below. The other filters and --format have been refused by then, so
  // those steps leave their fields alone.
  if (parser.isSet(verify)) {
    if (auto refusal =
            onlyBeside({&verify, &history, &station, &historyKey}, QStringLiteral("--verify"))) {
      return refuse(*refusal);
    }
    if (parser.isSet(historyKey) && parser.value(historyKey).isEmpty()) {
      return refuse(QStringLiteral("an empty --history-key FILE"));
    }
    line.keyFile = parser.value(historyKey);
  } else if (parser.isSet(historyKey)) {
    return refuse(QStringLiteral("--history-key goes with --verify"));
  }
  // The same rule as for --label, here for the listing and --verify.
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
    // Trimmed both for the check and for the filter: " Ana " looks for "Ana", and a name of spaces
    // alone counts as empty. --station is taken exactly as typed.
    if (parser.value(operatorName).trimmed().isEmpty()) {
      return refuse(QStringLiteral("an empty --operator NAME"));
    }
    line.filter.operatorName = parser.value(operatorName).trimmed();
  }
  // Each bound points into line.filter, so writing through it sets the field. A bare date becomes
  // the midnight that starts it, which is why --until 2026-12-16 leaves out the whole of the 16th.
  for (const auto& [option, bound] :
       {std::pair{&since, &line.filter.since}, std::pair{&until, &line.filter.until}}) {
    if (!parser.isSet(*option)) continue;
    const auto utc = SinceAsUtcText(parser.value(*option));
    if (!utc) {
      return refuse(QStringLiteral("--%1 takes an ISO 8601 date or date-time "
                                   "(2026-12-15, 2026-12-15T09:30:00Z), not '%2'")
                        .arg(option->names().constFirst(), parser.value(*option)));
    }
    *bound = *utc;
  }
  line.filter.failedOnly = parser.isSet(failed);
  // The names are matched exactly, so "CSV" is refused. Without --format the line keeps its
  // starting value, Table.
  if (parser.isSet(format)) {
    const QString name = parser.value(format);
    if (name == QLatin1String("table")) {
      line.format = HistoryFormat::Table;
    } else if (name == QLatin1String("csv")) {
      line.format = HistoryFormat::Csv;
    } else if (name == QLatin1String("jsonl")) {
      line.format = HistoryFormat::Jsonl;
    } else if (name == QLatin1String("html")) {
      line.format = HistoryFormat::Html;
    } else {
      return refuse(QStringLiteral("--format is table, csv, jsonl or html, not '%1'").arg(name));
    }
  }
  // The label and init-server modes have returned by now, so --verify alone tells the two
  // remaining actions apart.
  line.action =
      parser.isSet(verify) ? HistoryCommandLine::Action::Verify : HistoryCommandLine::Action::List;
  return line;
}

}  // namespace corvel
