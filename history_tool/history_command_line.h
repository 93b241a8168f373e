// corvel-history's command line:
//
//   corvel-history [--history DB] [--imei IMEI] [--station NAME] [--operator NAME]
//                  [--since DATE] [--until DATE] [--failed] [--format table|csv|jsonl|html]
//   corvel-history --verify [--history DB] [--station NAME] [--history-key FILE]
//   corvel-history --init-server DB [--grant ROLE ...] [--grant-read ROLE ...]
//   corvel-history --label IMEI [--history DB] (--label-printer NAME | --label-dir DIR)
//                  [--label-size WxH]
//   corvel-history --help | --version
#pragma once

#include <QStringList>
#include <optional>
#include <string>

#include "history/history_database.h"
#include "label/label_choice.h"

namespace corvel {

// Html: the delivery report, one page over the records listed (delivery_report/delivery_page.h).
enum class HistoryFormat { Table, Csv, Jsonl, Html };

struct HistoryCommandLine {
  enum class Action { List, Verify, InitServer, Label, Help, Version, Refuse };
  Action action = Action::Refuse;
  QString db;  // empty: the default file
  HistoryFilter filter;
  QString keyFile;        // --verify: empty for the default key
  QStringList grants;     // --init-server: the stations' roles
  QStringList readers;    // --init-server: the roles that may only read
  std::string labelImei;  // --label: the tracker whose label is made again
  LabelChoice label;      // --label: where it goes, and its size
  HistoryFormat format = HistoryFormat::Table;
  std::string output;  // help or version text; the reason for a refusal
};

// Reads the arguments (the program's name first).
HistoryCommandLine ParseHistoryCommandLine(const QStringList& arguments);

// An ISO 8601 date or date-time, UTC unless it names its offset, as the records' UTC text
// ("2026-12-15" -> "2026-12-15T00:00:00.000Z"); nullopt when it is not one.
std::optional<QString> SinceAsUtcText(const QString& text);

}  // namespace corvel
