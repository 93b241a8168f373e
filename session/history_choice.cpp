/*
 * Defines the history options and turns the parsed arguments into a HistoryChoice. AddTo has to
 * run before the parser parses, and Read after it. Read either returns the text of a refusal, with
 * the choice left untouched, or fills the whole choice and returns nothing. An option not given
 * ends up as an empty string, which StationName resolves for the station when asked.
 */
#include "session/history_choice.h"

#include <QSysInfo>

namespace corvel {

QString StationName(const HistoryChoice& choice) {
  return choice.station.isEmpty() ? QSysInfo::machineHostName() : choice.station;
}

// The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside the first text is
// not taken for a placeholder.
HistoryChoiceOptions::HistoryChoiceOptions()
    : history(QStringLiteral("history"),
              QStringLiteral("Records each session in DB: %1 (default: %2).")
                  .arg(QLatin1String(HISTORY_DB_HELP), QLatin1String(DEFAULT_HISTORY_HELP)),
              QStringLiteral("DB")),
      noHistory(QStringLiteral("no-history"), QStringLiteral("Records nothing.")),
      station(QStringLiteral("station"),
              QStringLiteral("The station's name in the history (default: the host name)."),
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
       {&history, &noHistory, &station, &historyKey, &skipDone}) {
    parser.addOption(*option);
  }
}

std::optional<QString> HistoryChoiceOptions::Read(const QCommandLineParser& parser,
                                                  HistoryChoice& choice) const {
  // The station is not among the clashes: --no-history --station bench-2 is accepted, while
  // --no-history --skip-done is refused with "it takes no --skip-done".
  if (parser.isSet(noHistory)) {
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
  if (parser.isSet(history) && parser.value(history).isEmpty()) {
    return QStringLiteral("an empty --history DB");
  }
  // Assigned only after the checks above have passed. An option that is not set gives an empty
  // value, which leaves the default to whoever uses the choice.
  choice.enabled = !parser.isSet(noHistory);
  choice.db = parser.value(history);
  choice.station = parser.value(station);
  choice.keyFile = parser.value(historyKey);
  choice.skipDone = parser.isSet(skipDone);
  return std::nullopt;
}

}  // namespace corvel
