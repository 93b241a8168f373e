// The delivery report: one self-contained HTML page (inline CSS, an inline SVG chart, no script,
// nothing fetched) that prints on A4. Its header says the period, stations, operators and
// profiles, then come the totals and the first-pass yield, trackers per hour, failures by step
// and reason, and a table of the records, newest first.
//
// The records come newest first and the totals stand above them: each record's table row is
// written as it is read and kept (a few hundred bytes a record) while the summary is summed, so
// the history is read once. Every value from the history is escaped (delivery_report/html_text.h).
#pragma once

#include <QByteArray>
#include <span>

#include "delivery_report/delivery_summary.h"
#include "history/history_record.h"
#include "session/session_record.h"

namespace corvel {

// The bounds a listing was asked for, as UTC text ("2026-12-15T00:00:00.000Z"); an empty one is
// the first (last) record's `started`.
struct ReportPeriod {
  QByteArray since;
  QByteArray until;
};

class DeliveryPage {
 public:
  explicit DeliveryPage(ReportPeriod asked = {}) : period(std::move(asked)) {}

  // Each record in the listing's order, newest first.
  void Add(const HistoryRow& row);

  // The page is Head(), Rows(), Tail(): written in three parts, the rows are never copied.
  QByteArray Head() const;
  const QByteArray& Rows() const { return rows; }
  QByteArray Tail() const;
  QByteArray Whole() const { return Head() + rows + Tail(); }

  const DeliverySummary& Summary() const { return summary; }

 private:
  ReportPeriod period;
  DeliverySummary summary;
  QByteArray rows;
};

// The page over a run's records as the station window holds them (in the order they finished).
QByteArray RecordsAsDeliveryPage(std::span<const SessionRecord> records);

}  // namespace corvel
