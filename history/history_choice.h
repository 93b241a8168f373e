// The provisioning history's options, the same in corvel-provision and corvel-station:
//
//   [--history DB | --no-history] [--station NAME] [--operator NAME] [--history-key FILE]
//   [--skip-done]
//
// The program opens the history from what they chose.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace corvel {

// What the help texts say of a DB string and of the default files, on this platform (the
// history's own place, history/history_place.h, decides them).
inline constexpr auto HISTORY_DB_HELP =
    "an SQLite file, or postgresql://[user@][host][:port]/dbname (over TLS: "
    "?sslmode=verify-full&sslrootcert=FILE)";
#ifdef Q_OS_WIN
inline constexpr auto DEFAULT_HISTORY_HELP = "%LOCALAPPDATA%\\corvel-config\\history.sqlite";
inline constexpr auto DEFAULT_HISTORY_KEY_HELP = "%LOCALAPPDATA%\\corvel-config\\history.key";
#else
inline constexpr auto DEFAULT_HISTORY_HELP = "$XDG_DATA_HOME/corvel-config/history.sqlite";
inline constexpr auto DEFAULT_HISTORY_KEY_HELP = "$XDG_CONFIG_HOME/corvel-config/history.key";
#endif

struct HistoryChoice {
  bool enabled = true;    // false with --no-history
  QString db;             // --history; empty: the default file (DEFAULT_HISTORY_HELP)
  QString station;        // --station; empty: the host name
  QString operatorName;   // --operator; empty: nobody named
  QString keyFile;        // --history-key; empty: the default key (DEFAULT_HISTORY_KEY_HELP)
  bool skipDone = false;  // --skip-done
};

// The station's name in the records: --station, else the host name.
QString StationName(const HistoryChoice& choice);
// Why `name` cannot name an operator (empty, too long, a control character); none when it can.
std::optional<QString> OperatorNameProblem(const QString& name);
inline constexpr qsizetype OPERATOR_NAME_MAX = 64;

class HistoryChoiceOptions {
 public:
  HistoryChoiceOptions();

  void AddTo(QCommandLineParser& parser) const;
  // What the parsed arguments chose, or why they are refused.
  std::optional<QString> Read(const QCommandLineParser& parser, HistoryChoice& choice) const;

  const QCommandLineOption history;
  const QCommandLineOption noHistory;
  const QCommandLineOption station;
  const QCommandLineOption operatorName;
  const QCommandLineOption historyKey;
  const QCommandLineOption skipDone;
};

}  // namespace corvel
