/*
 * Defines the keys of a session's record and writes records as csv and JSON Lines. A SessionRecord
 * becomes a JSON object, then a row of cells, then text; a row from elsewhere can enter at the
 * last stage. The table in RecordKeys drives it all: the key names, the cell positions and the
 * column order are derived from it, so cell i means the same key everywhere. ChainedText uses the
 * same JSON writer, so a change in that writer's output also changes the text a chain is made
 * over.
 */
#include "history/history_record.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>

namespace corvel {
namespace {

QJsonValue Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

QJsonValue TextOrNull(const std::optional<std::string>& utf8) {
  // Only an absent value becomes null; an empty string that is present stays an empty string.
  return utf8 ? Text(*utf8) : QJsonValue(QJsonValue::Null);
}

// A report without steps gives an empty list, not null.
QJsonValue Steps(const TrackerReport& report) {
  QJsonArray steps;
  for (const StepReport& step : report.steps) {
    steps.append(QJsonObject{
        {QStringLiteral("step"), Text(step.step)},
        {QStringLiteral("result"), step.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
        {QStringLiteral("tries"), static_cast<qint64>(step.tries)},
        {QStringLiteral("ms"), static_cast<qint64>(step.ms.count())},
    });
  }
  return steps;
}

// Each key and its value in a session's record, in the keys' order: the one list of the keys.
struct RecordKey {
  QString name;
  // A plain function pointer, so the lambdas in RecordKeys cannot capture anything.
  QJsonValue (*value)(const SessionRecord& record);
};

// Order matters beyond the looks of a listing. The keys in front of `chain` are the ones
// ChainedText covers, so moving or adding a key there changes that text. HistoryRow marks nulls in
// 32 bits, which caps the list at 32 keys.
const std::vector<RecordKey>& RecordKeys() {
  using R = const SessionRecord&;
  static const std::vector<RecordKey> KEYS{
      {QStringLiteral("id"), [](R r) { return Text(r.id); }},
      {QStringLiteral("started"), [](R r) { return QJsonValue(UtcText(r.report.started)); }},
      {QStringLiteral("ms"),
       [](R r) { return QJsonValue(static_cast<qint64>(r.report.ms.count())); }},
      {QStringLiteral("station"), [](R r) { return Text(r.station); }},
      {QStringLiteral("slot"), [](R r) { return TextOrNull(r.report.slot); }},
      {QStringLiteral("operator"), [](R r) { return TextOrNull(r.operatorName); }},
      {QStringLiteral("port"), [](R r) { return Text(r.report.port); }},
      {QStringLiteral("imei"), [](R r) { return TextOrNull(r.report.imei); }},
      {QStringLiteral("device_id"), [](R r) { return TextOrNull(r.deviceId); }},
      {QStringLiteral("profile"), [](R r) { return Text(r.profile); }},
      // Without a history there is no key to make a fingerprint with.
      {QStringLiteral("fingerprint"),
       [](R r) {
         return r.fingerprint.empty() ? QJsonValue(QJsonValue::Null) : Text(r.fingerprint);
       }},
      {QStringLiteral("result"), [](R r) { return Text(ResultWord(r.report)); }},
      {QStringLiteral("failed_step"),
       [](R r) { return r.report.ok ? QJsonValue(QJsonValue::Null) : Text(r.report.failedStep); }},
      {QStringLiteral("reason"),
       [](R r) { return r.report.ok ? QJsonValue(QJsonValue::Null) : Text(r.report.reason); }},
      {QStringLiteral("steps"), [](R r) { return Steps(r.report); }},
      {QStringLiteral("version"), [](R r) { return Text(r.version); }},
      {QStringLiteral("chain_id"),
       [](R r) { return r.link ? Text(r.link->chainId) : QJsonValue(QJsonValue::Null); }},
      {QStringLiteral("seq"),
       [](R r) {
         // `chain_id`, `seq` and `chain` all hang on the same link, so they are null together.
         return r.link ? QJsonValue(static_cast<qint64>(r.link->seq))
                       : QJsonValue(QJsonValue::Null);
       }},
      {QStringLiteral("chain"),
       [](R r) { return r.link ? Text(r.link->chain) : QJsonValue(QJsonValue::Null); }},
  };
  return KEYS;
}

// Cells written as they stand in JSON Lines: the numbers and a JSON list.
bool IsRawJson(std::size_t cell) {
  // Looked up once, by name: with the present list these are cells 2, 14 and 17. Were a key
  // renamed in RecordKeys alone, indexOf would give -1, which matches no cell, and its value would
  // be written as a quoted string.
  static const std::size_t MS = static_cast<std::size_t>(HistoryRecordKeys().indexOf(u"ms"));
  static const std::size_t STEPS = static_cast<std::size_t>(HistoryRecordKeys().indexOf(u"steps"));
  static const std::size_t SEQ = static_cast<std::size_t>(HistoryRecordKeys().indexOf(u"seq"));
  return cell == MS || cell == STEPS || cell == SEQ;
}

// Counts first and writes second, so the output grows once to its exact size. For a"b that is 3
// characters, 1 doubled quote and 2 outer quotes: 6 bytes, "a""b".
void AppendCsvField(QByteArray& out, const QByteArray& text) {
  qsizetype quotes = 0;
  bool quoted = false;
  for (char c : text) {
    quotes += c == '"';
    quoted = quoted || c == ',' || c == '\n' || c == '\r';
  }
  if (!quoted && quotes == 0) {
    out += text;
    return;
  }
  // Written in place: steps' JSON, quotes doubled, is most of a listing.
  const qsizetype from = out.size();
  // The loop below fills exactly this many bytes. Whatever it doubles must be counted in `quotes`,
  // or it writes past the end or leaves bytes unset.
  out.resize(from + text.size() + quotes + 2);
  // Taken after the resize, which may move the buffer.
  char* to = out.data() + from;
  *to++ = '"';
  for (char c : text) {
    *to++ = c;
    if (c == '"') *to++ = '"';
  }
  *to = '"';
}

void AppendJsonString(QByteArray& out, const QByteArray& utf8) {
  static constexpr char HEX[] = "0123456789abcdef";
  const auto plain = [](char c) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be escaped as control characters.
    return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
  };
  out += '"';
  // Text with nothing to escape is copied in one go.
  if (std::all_of(utf8.begin(), utf8.end(), plain)) {
    out += utf8;
  } else {
    for (char c : utf8) {
      const auto byte = static_cast<unsigned char>(c);
      if (plain(c)) {
        out += c;
      } else if (byte >= 0x20) {
        // Only a quote or a backslash gets here, and each is escaped by a backslash before itself.
        out += '\\';
        out += c;
      } else {
        out += "\\u00";
        out += HEX[byte >> 4];
        out += HEX[byte & 0x0F];
      }
    }
  }
  out += '"';
}

// The keys before `end`, as one JSON object.
void AppendJsonObject(QByteArray& out, const HistoryRow& row, std::size_t end) {
  // Each name is stored with its quotes and colon, ready to append, since it is needed again for
  // every row.
  static const std::vector<QByteArray> NAMES = [] {
    std::vector<QByteArray> names;
    for (const QString& key : HistoryRecordKeys()) names.push_back('"' + key.toUtf8() + "\":");
    return names;
  }();
  out += '{';
  for (std::size_t i = 0; i < end; ++i) {
    if (i > 0) out += ',';
    out += NAMES[i];
    // Tested before the cell is read, because a null cell and an empty one hold the same bytes.
    if (row.IsNull(i)) {
      out += "null";
    } else if (IsRawJson(i) && !row.cells[i].isEmpty()) {
      out += row.cells[i];
    } else {
      // An empty cell of a raw key also lands here and becomes "", since nothing at all after the
      // colon would not be JSON.
      AppendJsonString(out, row.cells[i]);
    }
  }
  out += '}';
}

}  // namespace

const QStringList& HistoryRecordKeys() {
  static const QStringList NAMES = [] {
    QStringList names;
    for (const RecordKey& key : RecordKeys()) names << key.name;
    return names;
  }();
  return NAMES;
}

HistoryRecord RecordObject(const SessionRecord& record) {
  HistoryRecord object;
  for (const RecordKey& key : RecordKeys()) object.insert(key.name, key.value(record));
  return object;
}

// Cells are fetched by name, since a QJsonObject does not keep the order of insertion. The row's
// order comes from HistoryRecordKeys alone.
HistoryRow HistoryRowOf(const HistoryRecord& record) {
  const QStringList& keys = HistoryRecordKeys();
  HistoryRow row;
  row.cells.resize(static_cast<std::size_t>(keys.size()));
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    const QJsonValue value = record.value(keys[static_cast<qsizetype>(i)]);
    if (value.isString()) {
      row.cells[i] = value.toString().toUtf8();
    } else if (value.isDouble()) {
      // toInteger keeps a 64-bit `seq` exact, where a double loses digits above 2^53.
      row.cells[i] = QByteArray::number(value.toInteger());
    } else if (value.isArray()) {
      row.cells[i] = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
      // Null, missing and unexpected types all end here, with the cell left empty. A passed
      // session has no failed_step (12) or reason (13), which sets bits 0x3000.
      row.nulls |= 1u << i;
    }
  }
  return row;
}

QByteArray CsvHeader() {
  return HistoryRecordKeys().join(u',').toUtf8() + '\n';
}

void AppendCsvLine(QByteArray& out, const HistoryRow& row) {
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    if (i > 0) out += ',';
    // A null cell leaves nothing between its commas, so csv shows null and empty text alike.
    if (!row.IsNull(i)) AppendCsvField(out, row.cells[i]);
  }
  out += '\n';
}

void AppendJsonLine(QByteArray& out, const HistoryRow& row) {
  AppendJsonObject(out, row, row.cells.size());
  out += '\n';
}

// `chain` is cell 18, so cells 0 to 17 are covered, `chain_id` and `seq` among them. The result
// depends on every byte: key order, escaping and number format must stay as they are for chains
// already made to match.
QByteArray ChainedText(const HistoryRow& row) {
  static const std::size_t CHAIN = static_cast<std::size_t>(HistoryRecordKeys().indexOf(u"chain"));
  QByteArray text;
  AppendJsonObject(text, row, CHAIN);
  return text;
}

// With no records the header line is still written, while RecordsAsJsonLines gives an empty text.
QByteArray RecordsAsCsv(std::span<const SessionRecord> records) {
  QByteArray out = CsvHeader();
  for (const SessionRecord& record : records)
    AppendCsvLine(out, HistoryRowOf(RecordObject(record)));
  return out;
}

QByteArray RecordsAsJsonLines(std::span<const SessionRecord> records) {
  QByteArray out;
  for (const SessionRecord& record : records)
    AppendJsonLine(out, HistoryRowOf(RecordObject(record)));
  return out;
}

QString UtcText(std::chrono::system_clock::time_point at) {
  // Anything finer than a millisecond is cut off here, so a time read back by FromUtcText can
  // differ from the original by less than one millisecond.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC).toString(Qt::ISODateWithMs);
}

std::chrono::system_clock::time_point FromUtcText(const QString& text) {
  // The zone is taken from the text: the Z that UtcText writes makes it UTC, while a text without
  // a zone is read as local time.
  const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

}  // namespace corvel
