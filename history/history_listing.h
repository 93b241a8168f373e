// The records as corvel-history prints them: a table for people (aligned when they read it on
// a terminal, tab-separated when it goes on to a program), csv for spreadsheets, jsonl for
// scripts. Absent values are "-" in the table, empty in csv and null in jsonl.
#pragma once

#include <QByteArray>
#include <vector>

#include "history/history_command_line.h"
#include "history/history_record.h"

namespace corvel {

QByteArray FormatRecords(const std::vector<HistoryRecord>& records, HistoryFormat format,
                         bool aligned);

}  // namespace corvel
