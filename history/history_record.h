// One provisioning session as the history keeps it, written once for every program: its keys,
// the JSON object the journal and the database take, and the csv and JSON Lines writers that
// corvel-history lists with and corvel-station's "Export report..." writes with.
//   id  started  ms  station  slot  operator  port  imei  device_id  profile  fingerprint  result
//   failed_step  reason  steps  version  chain_id  seq  chain
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "session/session_record.h"

namespace corvel {

// A record with exactly the keys, as the journal holds it and the database takes it.
using HistoryRecord = QJsonObject;

// The keys in their order (csv's columns, JSON Lines' keys, the database's columns).
const QStringList& HistoryRecordKeys();

// One record as the writers take it: a cell per key of HistoryRecordKeys(), in UTF-8, `ms` as
// its digits and `steps` as its JSON text. A listing reads rows straight from the database, so a
// long history is written without a JSON object per record.
struct HistoryRow {
  std::vector<QByteArray> cells;  // HistoryRecordKeys().size() of them
  std::uint32_t nulls = 0;        // bit i: cell i is null (or was not asked for)
  bool IsNull(std::size_t i) const { return ((nulls >> i) & 1u) != 0; }
};

// A finished session's record: absent values null (a fingerprint too, without a history).
HistoryRecord RecordObject(const SessionRecord& record);
HistoryRow HistoryRowOf(const HistoryRecord& record);

// csv: a header line of the keys, then a line per record; absent values empty; a cell with a
// comma, a quote or a line break quoted, its quotes doubled (RFC 4180); `steps` as JSON text.
QByteArray CsvHeader();
void AppendCsvLine(QByteArray& out, const HistoryRow& row);
// JSON Lines: one object a line, the keys in their order, absent values null, `ms` a number and
// `steps` a list.
void AppendJsonLine(QByteArray& out, const HistoryRow& row);
// What a record's `chain` is made over: its JSON line as AppendJsonLine writes it, without `chain`
// and without the line feed.
QByteArray ChainedText(const HistoryRow& row);

// Records written whole, in their order ("Export report...").
QByteArray RecordsAsCsv(std::span<const SessionRecord> records);
QByteArray RecordsAsJsonLines(std::span<const SessionRecord> records);

// "2026-12-15T13:17:10.123Z"
QString UtcText(std::chrono::system_clock::time_point at);
std::chrono::system_clock::time_point FromUtcText(const QString& text);

}  // namespace corvel
