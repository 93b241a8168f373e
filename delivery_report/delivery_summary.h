// What a delivery report says about the records it shows: the totals, the first-pass yield,
// the trackers per hour and the failures by step and reason. Fed one row at a time as the
// listing reads them, so a long history is summed up without being held.
//
// First-pass yield: of the IMEIs in the records, the share whose first record (the earliest
// `started`) is `ok`. A tracker that failed and passed later is not first-pass, nor is one first
// skipped (the yield is of this period's sessions); a record without an IMEI (a tracker that
// never answered Read Info) is left out of the yield and counted by its result only.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "history/history_record.h"

namespace corvel {

// A bar of the chart: an hour ("2026-12-15T09") or, over a long range, a day ("2026-12-15").
struct TrackerBar {
  QByteArray when;
  std::int64_t count = 0;
};
struct TrackerBars {
  bool byDay = false;
  std::vector<TrackerBar> bars;  // only hours (days) with records, in time order
};

struct FailureCount {
  QByteArray step;
  QByteArray reason;
  std::int64_t count = 0;
};

// Over this many hours from the first record's to the last one's, the chart counts by day.
inline constexpr std::int64_t MOST_HOURLY_BARS = 72;

class DeliverySummary {
 public:
  void Add(const HistoryRow& row);

  std::int64_t Records() const { return records; }
  std::int64_t Configured() const { return configured; }
  std::int64_t Skipped() const { return skipped; }
  std::int64_t Failed() const { return failed; }
  std::int64_t WithoutImei() const { return withoutImei; }
  std::int64_t Trackers() const { return static_cast<std::int64_t>(firstOfImei.size()); }
  std::int64_t FirstPass() const;
  // The yield in tenths of a percent, rounded half up; none without an IMEI.
  std::optional<std::int64_t> YieldPermille() const;

  // The first and last `started` as the records hold it; empty without records.
  const QByteArray& Earliest() const { return earliest; }
  const QByteArray& Latest() const { return latest; }

  // Each name once, in byte order.
  std::vector<QByteArray> Stations() const { return {stations.begin(), stations.end()}; }
  std::vector<QByteArray> Operators() const { return {operators.begin(), operators.end()}; }
  bool NobodyNamed() const { return nobodyNamed; }
  std::vector<QByteArray> Profiles() const { return {profiles.begin(), profiles.end()}; }

  TrackerBars Bars() const;
  // Most first; equal counts by step, then reason.
  std::vector<FailureCount> Failures() const;

 private:
  struct First {
    std::string started;
    bool ok = false;
  };

  std::int64_t records = 0;
  std::int64_t configured = 0;
  std::int64_t skipped = 0;
  std::int64_t failed = 0;
  std::int64_t withoutImei = 0;
  std::unordered_map<std::string, First> firstOfImei;
  QByteArray earliest;
  QByteArray latest;
  std::set<QByteArray> stations;
  std::set<QByteArray> operators;
  bool nobodyNamed = false;
  std::set<QByteArray> profiles;
  std::map<std::string, std::int64_t> perHour;  // "2026-12-15T09"
  std::map<std::pair<QByteArray, QByteArray>, std::int64_t> failures;
};

}  // namespace corvel
