// The records as corvel-history prints them: a table for people (aligned when they read it on
// a terminal, tab-separated when it goes on to a program), csv for spreadsheets, jsonl for
// scripts. Absent values are "-" in the table, empty in csv and null in jsonl. jsonl keeps the
// keys in their order; `ms` is a number and `steps` a list there.
#pragma once

#include <QByteArray>
#include <vector>

#include "history/history_command_line.h"
#include "history/history_database.h"

namespace corvel {

// Line by line, for a listing written as it is read: the header (csv, table), then each row.
// An aligned table needs every row first: FormatRecords.
QByteArray FormatHeader(HistoryFormat format);
void AppendRow(QByteArray& out, const HistoryRow& row, HistoryFormat format);

QByteArray FormatRecords(const std::vector<HistoryRow>& rows, HistoryFormat format, bool aligned);

}  // namespace corvel
