/*
 * Defines the command-line options that choose where and how sessions are recorded, and turns the
 * parsed arguments into a HistoryChoice. AddTo has to run before the parser parses, and Read after
 * it, since Read looks the same option objects up again. A refusal comes back as text for the
 * user; no text means the choice was filled in.
 */
#include "history/history_choice.h"

#include <QSysInfo>

namespace corvel {

QString StationName(const HistoryChoice& choice) {
  return choice.station.isEmpty() ? QSysInfo::machineHostName() : choice.station;
}

std::optional<QString> OperatorNameProblem(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("an empty operator name");
  // The size counts UTF-16 units and includes blanks at either end, as Read trims only afterwards:
  // 64 passes, 65 is refused.
  if (name.size() > OPERATOR_NAME_MAX) {
    return QStringLiteral("an operator name of more than %1 characters").arg(OPERATOR_NAME_MAX);
  }
  for (const QChar c : name) {
    // The two Unicode separators have categories of their own, so the control category, which
    // holds tab and line feed, would not catch them.
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      return QStringLiteral("an operator name with a control character");
    }
  }
  return std::nullopt;
}

HistoryChoiceOptions::HistoryChoiceOptions()
    : history(QStringLiteral("history"),
              QStringLiteral("Records each session in DB: %1 (default: %2).")
                  .arg(QLatin1String(HISTORY_DB_HELP), QLatin1String(DEFAULT_HISTORY_HELP)),
              QStringLiteral("DB")),
      noHistory(QStringLiteral("no-history"), QStringLiteral("Records nothing.")),
      station(QStringLiteral("station"),
              QStringLiteral("The station's name in the history (default: the host name)."),
              QStringLiteral("NAME")),
      operatorName(QStringLiteral("operator"),
                   QStringLiteral("Who is working the station, named in every record (up to %1 "
                                  "characters).")
                       .arg(OPERATOR_NAME_MAX),
                   QStringLiteral("NAME")),
      historyKey(QStringLiteral("history-key"),
                 QStringLiteral("The key of the settings' fingerprints, 32 bytes, made on first "
                                "use; stations sharing a history share it (default: %1).")
                     .arg(QLatin1String(DEFAULT_HISTORY_KEY_HELP)),
                 QStringLiteral("FILE")),
      skipDone(QStringLiteral("skip-done"),
               QStringLiteral("A tracker whose IMEI has an ok record with the same settings gets "
                              "only Read Info and is reported as skipped.")) {}

void HistoryChoiceOptions::AddTo(QCommandLineParser& parser) const {
  for (const QCommandLineOption* option :
       {&history, &noHistory, &station, &operatorName, &historyKey, &skipDone}) {
    parser.addOption(*option);
  }
}

// Writes to `choice` only after every check has passed, so a refusal leaves it as it was.
std::optional<QString> HistoryChoiceOptions::Read(const QCommandLineParser& parser,
                                                  HistoryChoice& choice) const {
  if (parser.isSet(noHistory)) {
    // Only these three contradict --no-history; --station and --operator may stand beside it.
    for (const QCommandLineOption* clash : {&history, &historyKey, &skipDone}) {
      if (parser.isSet(*clash)) {
        return QStringLiteral("--no-history records nothing: it takes no --%1")
            .arg(clash->names().constFirst());
      }
    }
  }
  if (parser.isSet(station) && parser.value(station).trimmed().isEmpty()) {
    return QStringLiteral("an empty --station NAME");
  }
  // An option left out also reads as empty, so isSet is what tells an explicit empty DB from the
  // default.
  if (parser.isSet(history) && parser.value(history).isEmpty()) {
    return QStringLiteral("an empty --history DB");
  }
  if (parser.isSet(operatorName)) {
    if (const auto problem = OperatorNameProblem(parser.value(operatorName))) {
      return QStringLiteral("--operator takes a name: %1").arg(*problem);
    }
  }
  choice.enabled = !parser.isSet(noHistory);
  // Options left out give empty strings here, which stand for the defaults: StationName, for one,
  // then takes the host name.
  choice.db = parser.value(history);
  choice.station = parser.value(station);
  choice.operatorName = parser.value(operatorName).trimmed();
  choice.keyFile = parser.value(historyKey);
  choice.skipDone = parser.isSet(skipDone);
  return std::nullopt;
}

}  // namespace corvel
