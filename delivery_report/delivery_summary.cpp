/*
 * Sums up history rows one at a time without keeping the rows: Add feeds running counters, sets
 * and maps, and the const methods work out the yield, the chart bars and the failure ranking from
 * those when asked. Times are handled as text, whose byte order is time order while all of them
 * have the same fixed-width UTC form. Yield rests on the earliest record held for each IMEI, so
 * later Add calls can still change it.
 */
#include "delivery_report/delivery_summary.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace corvel {
namespace {

// The cells the summary reads, by their place among the record's keys.
struct SummaryCells {
  // SummaryCellsOfRow fills these by position, so a change of order here must be made in its
  // braces too.
  std::size_t started, station, operatorName, imei, profile, result, failedStep, reason;
};

// "2026-12-15T09": the characters of `started` that name its hour.
constexpr qsizetype HOUR_TEXT = 13;

const SummaryCells& SummaryCellsOfRow() {
  static const SummaryCells CELLS = [] {
    const auto at = [](const char16_t* key) {
      // An unknown key gives -1, which the cast turns into a huge index, so each key asked for
      // below must be among HistoryRecordKeys().
      return static_cast<std::size_t>(HistoryRecordKeys().indexOf(QStringView(key)));
    };
    return SummaryCells{at(u"started"), at(u"station"), at(u"operator"),    at(u"imei"),
                        at(u"profile"), at(u"result"),  at(u"failed_step"), at(u"reason")};
  }();
  return CELLS;
}

// A null cell and an empty text become the same value, and so fall into the same group in the
// counts.
QByteArray CellOrEmpty(const HistoryRow& row, std::size_t cell) {
  return row.IsNull(cell) ? QByteArray() : row.cells[cell];
}

// "2026-12-15T09" as hours since 1970; none for text that is no such hour.
std::optional<std::int64_t> HoursSinceEpoch(std::string_view hour) {
  const auto number = [&hour](std::size_t from, std::size_t digits) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = from; i < from + digits; ++i) {
      if (i >= hour.size() || hour[i] < '0' || hour[i] > '9') return std::nullopt;
      value = value * 10 + (hour[i] - '0');
    }
    return value;
  };
  const auto y = number(0, 4), m = number(5, 2), d = number(8, 2), h = number(11, 2);
  if (!y || !m || !d || !h) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*y),
                                         std::chrono::month(static_cast<unsigned>(*m)),
                                         std::chrono::day(static_cast<unsigned>(*d))};
  // Refuses dates the calendar lacks, such as 2026-02-30.
  if (!date.ok()) return std::nullopt;
  // "1970-01-02T03" is 1 day and 3 hours: 1 * 24 + 3 = 27.
  return std::chrono::sys_days(date).time_since_epoch().count() * 24 + *h;
}

}  // namespace

void DeliverySummary::Add(const HistoryRow& row) {
  const SummaryCells& cell = SummaryCellsOfRow();
  ++records;
  const QByteArray result = CellOrEmpty(row, cell.result);
  const bool ok = result == "ok";
  if (ok) {
    ++configured;
  } else if (result == "skipped") {
    ++skipped;
  } else {
    // Any other result, an empty one included, counts as failed, so the three counters add up to
    // `records`.
    ++failed;
    ++failures[{CellOrEmpty(row, cell.failedStep), CellOrEmpty(row, cell.reason)}];
  }

  const QByteArray started = CellOrEmpty(row, cell.started);
  if (earliest.isEmpty() || started < earliest) earliest = started;
  if (latest.isEmpty() || started > latest) latest = started;
  ++perHour[std::string(started.constData(),
                        static_cast<std::size_t>(std::min(started.size(), HOUR_TEXT)))];

  const QByteArray imei = CellOrEmpty(row, cell.imei);
  if (imei.isEmpty()) {
    ++withoutImei;
  } else {
    // The listing is newest first: a record at the same time seen later is the earlier one.
    First& first = firstOfImei[imei.toStdString()];
    std::string at = started.toStdString();
    // An entry operator[] has just made has an empty `started` and takes this record whatever its
    // time. With an ok at 10:00 read first and a failure at 09:00 after it, the failure replaces
    // the ok and the tracker is not first-pass.
    if (first.started.empty() || at <= first.started) first = {std::move(at), ok};
  }

  stations.insert(CellOrEmpty(row, cell.station));
  const QByteArray name = CellOrEmpty(row, cell.operatorName);
  if (name.isEmpty()) {
    nobodyNamed = true;
  } else {
    operators.insert(name);
  }
  profiles.insert(CellOrEmpty(row, cell.profile));
}

std::int64_t DeliverySummary::FirstPass() const {
  return std::count_if(firstOfImei.begin(), firstOfImei.end(),
                       [](const auto& entry) { return entry.second.ok; });
}

std::optional<std::int64_t> DeliverySummary::YieldPermille() const {
  const std::int64_t trackers = Trackers();
  if (trackers == 0) return std::nullopt;
  // Adding half the divisor before the integer division rounds half up: 2 of 3 trackers give (4000
  // + 3) / 6 = 667, which is 66.7 %.
  return (FirstPass() * 1000 * 2 + trackers) / (trackers * 2);
}

TrackerBars DeliverySummary::Bars() const {
  TrackerBars chart;
  if (perHour.empty()) return chart;
  const auto first = HoursSinceEpoch(perHour.begin()->first);
  const auto last = HoursSinceEpoch(perHour.rbegin()->first);
  // The + 1 counts both end hours: 15T00 to 17T23 is 72 and stays hourly, while 15T00 to 18T00 is
  // 73 and goes by day. If either end cannot be read as an hour, the bars stay hourly.
  chart.byDay = first && last && *last - *first + 1 > MOST_HOURLY_BARS;
  for (const auto& [hour, count] : perHour) {
    const QByteArray when = QByteArray::fromStdString(chart.byDay ? hour.substr(0, 10) : hour);
    // The map is sorted, so hours of one day are adjacent and comparing with the last bar is
    // enough to merge them.
    if (chart.bars.empty() || chart.bars.back().when != when) chart.bars.push_back({when, 0});
    chart.bars.back().count += count;
  }
  return chart;
}

std::vector<FailureCount> DeliverySummary::Failures() const {
  std::vector<FailureCount> list;
  for (const auto& [what, count] : failures) list.push_back({what.first, what.second, count});
  // The map holds them by step and reason already: a stable sort keeps that among equals.
  std::stable_sort(list.begin(), list.end(),
                   [](const FailureCount& a, const FailureCount& b) { return a.count > b.count; });
  return list;
}

}  // namespace corvel
