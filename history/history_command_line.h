// corvel-history's command line:
//
//   corvel-history [--history DB] [--imei IMEI] [--station NAME] [--since DATE] [--failed]
//                  [--format table|csv|jsonl]
//   corvel-history --help | --version
#pragma once

#include <QStringList>
#include <optional>
#include <string>

#include "history/history_database.h"

namespace corvel {

enum class HistoryFormat { Table, Csv, Jsonl };

struct HistoryCommandLine {
  enum class Action { List, Help, Version, Refuse };
  Action action = Action::Refuse;
  QString db;  // empty: the default file
  HistoryFilter filter;
  HistoryFormat format = HistoryFormat::Table;
  std::string output;  // help or version text; the reason for a refusal
};

// Reads the arguments (the program's name first).
HistoryCommandLine ParseHistoryCommandLine(const QStringList& arguments);

// An ISO 8601 date or date-time, UTC unless it names its offset, as the records' UTC text
// ("2026-12-15" -> "2026-12-15T00:00:00.000Z"); nullopt when it is not one.
std::optional<QString> SinceAsUtcText(const QString& text);

}  // namespace corvel
