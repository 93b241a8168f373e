/*
 * Feeds history rows one at a time into running figures: LineTotals keeps a summary for the line
 * and one for each station, RecentStepTimes a sliding window of step times. Cell positions are
 * looked up by key once and then kept.
 */
#include "board/line_totals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvel {
namespace {

std::size_t Cell(const char16_t* key) {
  return static_cast<std::size_t>(HistoryRecordKeys().indexOf(QStringView(key)));
}

}  // namespace

void LineTotals::Add(const HistoryRow& row) {
  static const std::size_t STATION = Cell(u"station");
  line.Add(row);
  // A row without a station counts under the empty name, so the stations together still match the
  // line.
  stations[row.IsNull(STATION) ? QByteArray() : row.cells[STATION]].Add(row);
}

// The pointer leads into the map and stays valid as other stations are added.
const DeliverySummary* LineTotals::Station(const QByteArray& name) const {
  const auto found = stations.find(name);
  return found == stations.end() ? nullptr : &found->second;
}

void RecentStepTimes::Add(const HistoryRow& row) {
  static const std::size_t STEPS = Cell(u"steps");
  std::vector<StepTime> times;
  if (!row.IsNull(STEPS)) {
    const QJsonArray steps = QJsonDocument::fromJson(row.cells[STEPS]).array();
    for (const QJsonValue& value : steps) {
      const QJsonObject step = value.toObject();
      // A step that failed ran into the give-up: its time is no measure of a step's pace.
      if (step.value(QLatin1String("result")).toString() != QLatin1String("ok")) continue;
      times.push_back({step.value(QLatin1String("step")).toString().toStdString(),
                       std::chrono::milliseconds(step.value(QLatin1String("ms")).toInteger())});
    }
  }
  // A record without usable steps still takes a place, so the window counts records, not times.
  records.push_back(std::move(times));
  if (records.size() > STALL_RECORDS) records.pop_front();
}

// Built anew from the window, so dropped records leave no trace.
StepMedians RecentStepTimes::Medians() const {
  StepMedians medians;
  for (const std::vector<StepTime>& record : records) {
    for (const StepTime& time : record) medians.Add(time.step, time.took);
  }
  return medians;
}

std::optional<double> TrackersPerHour(const DeliverySummary& summary, double hours) {
  if (hours <= 0) return std::nullopt;
  return static_cast<double>(summary.Configured()) / hours;
}

}  // namespace corvel
