// The provisioning history's options, the same in corvel-provision and corvel-station:
//
//   [--history DB | --no-history] [--station NAME] [--history-key FILE] [--skip-done]
//
// The program opens the history from what they chose.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace corvel {

struct HistoryChoice {
  bool enabled = true;    // false with --no-history
  QString db;             // --history; empty: $XDG_DATA_HOME/corvel-config/history.sqlite
  QString station;        // --station; empty: the host name
  QString keyFile;        // --history-key; empty: $XDG_CONFIG_HOME/corvel-config/history.key
  bool skipDone = false;  // --skip-done
};

// The station's name in the records: --station, else the host name.
QString StationName(const HistoryChoice& choice);

class HistoryChoiceOptions {
 public:
  HistoryChoiceOptions();

  void AddTo(QCommandLineParser& parser) const;
  // What the parsed arguments chose, or why they are refused.
  std::optional<QString> Read(const QCommandLineParser& parser, HistoryChoice& choice) const;

  const QCommandLineOption history;
  const QCommandLineOption noHistory;
  const QCommandLineOption station;
  const QCommandLineOption historyKey;
  const QCommandLineOption skipDone;
};

}  // namespace corvel
