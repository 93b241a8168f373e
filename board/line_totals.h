// The shift's totals for the line and for each station, by the delivery report's own summary
// (configured, failed, first-pass yield, failures by step), so that the board and the report
// agree on the same records; and the steps' times of the line's last records, for the stall
// rule. Fed one record at a time, oldest first.
#pragma once

#include <QByteArray>
#include <deque>
#include <map>
#include <vector>

#include "board/stall_rule.h"
#include "delivery_report/delivery_summary.h"
#include "history/history_record.h"

namespace corvel {

class LineTotals {
 public:
  void Add(const HistoryRow& row);

  const DeliverySummary& Line() const { return line; }
  // Null for a station with no record this shift.
  const DeliverySummary* Station(const QByteArray& name) const;

 private:
  DeliverySummary line;
  std::map<QByteArray, DeliverySummary> stations;
};

// The steps' times of the last STALL_RECORDS records fed, whatever their shift.
class RecentStepTimes {
 public:
  void Add(const HistoryRow& row);
  StepMedians Medians() const;

 private:
  struct StepTime {
    std::string step;
    std::chrono::milliseconds took;
  };
  std::deque<std::vector<StepTime>> records;
};

// Configured trackers an hour over `hours` (the shift so far); none for a shift not begun.
std::optional<double> TrackersPerHour(const DeliverySummary& summary, double hours);

}  // namespace corvel
