/*
 * Turns records held as JSON objects into the bytes of a listing, whole and in memory.
 * FormatRecords chooses among three layouts. The csv and table layouts look each key up by name
 * and pass its value through Plain, then make the text fit: csv by quoting, the table by
 * flattening line breaks and tabs. The JSON Lines layout skips that path and serialises each
 * object directly.
 */
#include "history/history_listing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace corvel {
namespace {

// What a person reads in the table; the fingerprint, id and steps stay in csv and jsonl.
const QStringList& TableKeys() {
  static const QStringList KEYS{
      QStringLiteral("started"),     QStringLiteral("station"), QStringLiteral("slot"),
      QStringLiteral("port"),        QStringLiteral("imei"),    QStringLiteral("device_id"),
      QStringLiteral("profile"),     QStringLiteral("result"),  QStringLiteral("ms"),
      QStringLiteral("failed_step"), QStringLiteral("reason")};
  return KEYS;
}

// Text that is neither number nor list goes through toString, which gives an empty string for any
// other type, so an unexpected boolean prints as nothing.
QByteArray Plain(const QJsonValue& value) {
  if (value.isNull() || value.isUndefined()) return {};
  // The integer cast keeps large values as plain digits: 1234567 stays 1234567, where formatting
  // the double would give 1.23457e+06. A fraction is dropped.
  if (value.isDouble()) return QByteArray::number(static_cast<qint64>(value.toDouble()));
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  return value.toString().toUtf8();
}

// Inner quotes are doubled before the outer pair goes on, or the outer pair would be doubled too:
// a,"b" becomes "a,""b""".
QByteArray CsvField(const QByteArray& text) {
  if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r')) {
    return text;
  }
  QByteArray quoted = text;
  quoted.replace("\"", "\"\"");
  return '"' + quoted + '"';
}

QByteArray Csv(const std::vector<HistoryRecord>& records) {
  const QStringList& keys = HistoryRecordKeys();
  QByteArray out = keys.join(u',').toUtf8() + '\n';
  for (const HistoryRecord& record : records) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
      if (i > 0) out += ',';
      out += CsvField(Plain(record.value(keys[i])));
    }
    out += '\n';
  }
  return out;
}

QByteArray Jsonl(const std::vector<HistoryRecord>& records) {
  QByteArray out;
  for (const HistoryRecord& record : records) {
    out += QJsonDocument(record).toJson(QJsonDocument::Compact);
    out += '\n';
  }
  return out;
}

// Characters, not bytes: UTF-8 continuation bytes take no column.
qsizetype Width(const QByteArray& text) {
  // The two bytes of an accented e, 0xC3 0xA9, mask to 0xC0 and 0x80, so only the first is
  // counted.
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// One line of cells; a tab or line feed inside a cell would break the columns.
QByteArray Cell(const QJsonValue& value) {
  QByteArray text = Plain(value);
  // Null, missing and empty values all become a dash, so no column is ever blank.
  if (text.isEmpty()) return "-";
  text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
  return text;
}

QByteArray Table(const std::vector<HistoryRecord>& records, bool aligned) {
  const QStringList& keys = TableKeys();
  std::vector<std::vector<QByteArray>> rows;
  rows.reserve(records.size() + 1);
  std::vector<QByteArray> header;
  for (const QString& key : keys) header.push_back(key.toUtf8());
  rows.push_back(std::move(header));
  for (const HistoryRecord& record : records) {
    std::vector<QByteArray> row;
    row.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& key : keys) row.push_back(Cell(record.value(key)));
    rows.push_back(std::move(row));
  }
  // Stays all zero when not aligned; nothing reads it then.
  std::vector<qsizetype> widths(static_cast<std::size_t>(keys.size()), 0);
  if (aligned) {
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        widths[i] = std::max(widths[i], Width(row[i]));
      }
    }
  }
  QByteArray out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const bool last = i + 1 == row.size();
      out += row[i];
      // The last cell gets no padding or tab, so lines have no trailing blanks.
      if (last) break;
      if (aligned) {
        // The width is the column's maximum, so the count is at least 2: a 4-character cell under
        // "station" (7) gets 7 - 4 + 2 = 5 spaces.
        out += QByteArray(widths[i] - Width(row[i]) + 2, ' ');
      } else {
        out += '\t';
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace

QByteArray FormatRecords(const std::vector<HistoryRecord>& records, HistoryFormat format,
                         bool aligned) {
  switch (format) {
    case HistoryFormat::Csv:
      return Csv(records);
    case HistoryFormat::Jsonl:
      return Jsonl(records);
    case HistoryFormat::Table:
      break;
  }
  return Table(records, aligned);
}

}  // namespace corvel
