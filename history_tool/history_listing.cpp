/*
 * Turns history rows into bytes in the chosen format. Csv and jsonl go to the history's own
 * writers and html to DeliveryPage, while the table is built here as tab-separated lines from a
 * chosen set of cells. AlignColumns works on that finished text, not on the rows, so it relies on
 * Cell having kept tabs and line feeds out of the values.
 */
#include "history_tool/history_listing.h"

#include <algorithm>
#include <functional>

#include "delivery_report/delivery_page.h"
#include "history/history_record.h"

namespace corvel {
namespace {

// What a person reads in the table; the fingerprint, id, steps and chain stay in csv and jsonl.
const std::vector<std::size_t>& TableCells() {
  // Built on first use and kept: the keys become indexes into a row's cells, in the order shown. A
  // key added here must exist in HistoryRecordKeys(), since the -1 for a missing one would turn
  // into a huge index.
  static const std::vector<std::size_t> CELLS = [] {
    const QStringList shown{
        QStringLiteral("started"),   QStringLiteral("station"),     QStringLiteral("slot"),
        QStringLiteral("operator"),  QStringLiteral("port"),        QStringLiteral("imei"),
        QStringLiteral("device_id"), QStringLiteral("profile"),     QStringLiteral("result"),
        QStringLiteral("ms"),        QStringLiteral("failed_step"), QStringLiteral("reason")};
    std::vector<std::size_t> cells;
    for (const QString& key : shown) {
      cells.push_back(static_cast<std::size_t>(HistoryRecordKeys().indexOf(key)));
    }
    return cells;
  }();
  return CELLS;
}

// Characters, not bytes: UTF-8 continuation bytes take no column.
qsizetype Width(QByteArrayView text) {
  // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. "José" is five
  // bytes and four columns.
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// One line of cells; a tab or line feed inside a cell would break the columns.
QByteArray Cell(const HistoryRow& row, std::size_t i) {
  // Null and empty look the same in the table, and the dash keeps the column from being blank.
  if (row.IsNull(i) || row.cells[i].isEmpty()) return QByteArrayLiteral("-");
  QByteArray text = row.cells[i];
  if (text.contains('\t') || text.contains('\n') || text.contains('\r')) {
    // One space for each character, so a "\r\n" leaves two.
    text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
  }
  return text;
}

// Here c counts the table's columns, not the record's keys: column 1 is "station" wherever that
// key stands in the record.
QByteArray TableHeaderCell(std::size_t c) {
  return HistoryRecordKeys()[static_cast<qsizetype>(TableCells()[c])].toUtf8();
}

void AppendTableLine(QByteArray& out, const std::function<QByteArray(std::size_t)>& cellText) {
  const std::size_t count = TableCells().size();
  for (std::size_t c = 0; c < count; ++c) {
    if (c > 0) out += '\t';
    out += cellText(c);
  }
  out += '\n';
}

// Calls each(column, cell) for every tab-separated cell of every line, and lineEnd() after
// each line.
template <typename Each, typename LineEnd>
void ForEachCell(const QByteArray& text, Each each, LineEnd lineEnd) {
  const char* at = text.constData();
  const char* const end = at + text.size();
  std::size_t column = 0;
  while (at < end) {
    const char* stop = at;
    while (stop < end && *stop != '\t' && *stop != '\n') ++stop;
    each(column, QByteArrayView(at, stop - at));
    // A last line without a line feed still gets its lineEnd(). A text that does end in one gets
    // no extra empty line, because the loop stops there.
    if (stop == end || *stop == '\n') {
      lineEnd();
      column = 0;
    } else {
      ++column;
    }
    at = stop + 1;
  }
}

}  // namespace

// Jsonl needs no header, as each object carries its own keys.
QByteArray FormatHeader(HistoryFormat format) {
  QByteArray out;
  switch (format) {
    case HistoryFormat::Csv:
      out = CsvHeader();
      break;
    case HistoryFormat::Jsonl:
      break;
    case HistoryFormat::Table:
      AppendTableLine(out, TableHeaderCell);
      break;
    case HistoryFormat::Html:
      break;  // a page, not lines: DeliveryPage
  }
  return out;
}

void AppendRow(QByteArray& out, const HistoryRow& row, HistoryFormat format) {
  switch (format) {
    case HistoryFormat::Csv:
      AppendCsvLine(out, row);
      return;
    case HistoryFormat::Jsonl:
      AppendJsonLine(out, row);
      return;
    case HistoryFormat::Table:
      AppendTableLine(out, [&](std::size_t c) { return Cell(row, TableCells()[c]); });
      return;
    case HistoryFormat::Html:
      return;  // a page, not lines: DeliveryPage
  }
}

QByteArray AlignColumns(const QByteArray& table) {
  std::vector<qsizetype> widths;
  // Two passes over the same text: no cell can be padded until the widest in its column is known,
  // and that may be in the last line.
  ForEachCell(
      table,
      [&widths](std::size_t column, QByteArrayView cell) {
        if (column >= widths.size()) widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], Width(cell));
      },
      [] {});
  QByteArray out;
  out.reserve(table.size() + table.size() / 2);
  qsizetype pad = 0;  // owed by the cell before, written only when another follows it
  ForEachCell(
      table,
      [&](std::size_t column, QByteArrayView cell) {
        out.append(pad, ' ');
        out.append(cell);
        // In a column six wide, "failed" is owed 2 spaces and "ok" 6 - 2 + 2 = 6, so the next cell
        // starts at the same place in both lines.
        pad = widths[column] - Width(cell) + 2;
      },
      [&] {
        out += '\n';
        // Drops what the last cell was owed, so lines end without trailing spaces.
        pad = 0;
      });
  return out;
}

QByteArray FormatRecords(const std::vector<HistoryRow>& rows, HistoryFormat format, bool aligned) {
  // Html has to leave here, since FormatHeader and AppendRow write nothing for it.
  if (format == HistoryFormat::Html) {
    DeliveryPage page;
    for (const HistoryRow& row : rows) page.Add(row);
    return page.Whole();
  }
  QByteArray out = FormatHeader(format);
  for (const HistoryRow& row : rows) AppendRow(out, row, format);
  // Asking for alignment changes the table alone; padding would alter the data in csv and jsonl.
  return format == HistoryFormat::Table && aligned ? AlignColumns(out) : out;
}

}  // namespace corvel
