// The records as corvel-history prints them: a table for people (aligned when they read it on
// a terminal, tab-separated when it goes on to a program), csv for spreadsheets, jsonl for
// scripts. Absent values are "-" in the table. csv and jsonl are the history's own writers
// (history_record.h), the ones corvel-station exports with. html is a page, not lines: the
// delivery report (delivery_page.h), which a listing feeds row by row.
#pragma once

#include <QByteArray>
#include <vector>

#include "history_tool/history_command_line.h"
#include "history/history_database.h"

namespace corvel {

// Line by line, for a listing written as it is read: the header (csv, table), then each row;
// nothing for html.
// The table's cells are tab-separated; an aligned table needs every line first: AlignColumns.
QByteArray FormatHeader(HistoryFormat format);
void AppendRow(QByteArray& out, const HistoryRow& row, HistoryFormat format);

// The tab-separated table with its columns padded to line up, two spaces between them.
QByteArray AlignColumns(const QByteArray& table);

// The rows, newest first, in `format`, html included.
QByteArray FormatRecords(const std::vector<HistoryRow>& rows, HistoryFormat format, bool aligned);

}  // namespace corvel
