/*
 * Turns a BoardState into one JSON object. StateJson works out the shift's hours once and hands
 * them down, so the rates of the line and of the stations rest on the same span; StationObject,
 * SlotObject and TotalsObject fill the levels below. A value that is not known is mostly written
 * as null with its key kept, but a station without live data lacks the keys for its host, program
 * and times. ShiftHours is shared with the HTML page, so both show the same rates.
 */
#include "board/board_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvel {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Null is spelled out because Qt leaves a key out of the object when its value is Undefined.
QJsonValue TimeOrNull(const std::optional<WallTime>& at) {
  return at ? QJsonValue(UtcText(*at)) : QJsonValue(QJsonValue::Null);
}

QJsonValue TextOrNull(const std::optional<std::string>& text) {
  return text ? QJsonValue(Text(*text)) : QJsonValue(QJsonValue::Null);
}

// The yield goes out as whole thousandths, 987 for 98.7 %, and is null when there is none, so a
// reader can tell that from 0. The casts pick QJsonValue's qint64 constructor: where std::int64_t
// is long, the call would otherwise be ambiguous.
QJsonObject TotalsObject(const DeliverySummary& summary, double hours) {
  QJsonArray failures;
  for (const FailureCount& failure : summary.Failures()) {
    failures.append(QJsonObject{{QStringLiteral("step"), QString::fromUtf8(failure.step)},
                                {QStringLiteral("reason"), QString::fromUtf8(failure.reason)},
                                {QStringLiteral("count"), static_cast<qint64>(failure.count)}});
  }
  const std::optional<std::int64_t> yield = summary.YieldPermille();
  const std::optional<double> perHour = TrackersPerHour(summary, hours);
  return QJsonObject{
      {QStringLiteral("records"), static_cast<qint64>(summary.Records())},
      {QStringLiteral("configured"), static_cast<qint64>(summary.Configured())},
      {QStringLiteral("skipped"), static_cast<qint64>(summary.Skipped())},
      {QStringLiteral("failed"), static_cast<qint64>(summary.Failed())},
      {QStringLiteral("first_pass_yield_permille"),
       yield ? QJsonValue(static_cast<qint64>(*yield)) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("trackers_per_hour"),
       perHour ? QJsonValue(*perHour) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("failures"), failures},
  };
}

// Empty text for the step, the last outcome or the reason means there is none and becomes null.
// Unlike the page, this gives the step and the reason whatever state the slot is in.
QJsonObject SlotObject(const SlotView& slot) {
  const SlotLive& live = slot.live;
  return QJsonObject{
      {QStringLiteral("slot"), Text(live.slot)},
      {QStringLiteral("state"), QLatin1String(LivePhaseName(live.state))},
      {QStringLiteral("imei"), TextOrNull(live.imei)},
      {QStringLiteral("step"), live.step.empty() ? QJsonValue(QJsonValue::Null) : Text(live.step)},
      {QStringLiteral("step_started"), TimeOrNull(live.stepStarted)},
      {QStringLiteral("in_step_ms"),
       slot.inStep ? QJsonValue(static_cast<qint64>(slot.inStep->count()))
                   : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("stalled"), slot.stalled},
      {QStringLiteral("session_started"), TimeOrNull(live.sessionStarted)},
      {QStringLiteral("last_outcome"),
       live.lastOutcome.empty() ? QJsonValue(QJsonValue::Null) : Text(live.lastOutcome)},
      {QStringLiteral("reason"), live.reason.empty() ? QJsonValue(QJsonValue::Null) : Text(live.reason)},
  };
}

QJsonObject StationObject(const StationView& view, const BoardState& state, double hours) {
  QJsonObject station{
      {QStringLiteral("station"), Text(view.station)},
      {QStringLiteral("status"), QLatin1String(StationStatusName(view.status))},
      {QStringLiteral("status_text"), Text(view.statusText)},
  };
  // These keys exist only for a station with live data; "slots" and "totals" are there in either
  // case.
  if (view.live) {
    const StationLive& live = *view.live;
    station.insert(QStringLiteral("host"), Text(live.host));
    station.insert(QStringLiteral("program"), Text(live.program));
    station.insert(QStringLiteral("version"), Text(live.version));
    station.insert(QStringLiteral("operator"), TextOrNull(live.operatorName));
    station.insert(QStringLiteral("profile"), Text(live.profile));
    station.insert(QStringLiteral("started"), UtcText(live.started));
    station.insert(QStringLiteral("last_seen"), UtcText(live.lastSeen));
  }
  QJsonArray tiles;
  for (const SlotView& slot : view.tiles) tiles.append(SlotObject(slot));
  station.insert(QStringLiteral("slots"), tiles);
  // A station with no record gets the totals of an empty summary, so its object has the same shape
  // as the others. Nothing is ever added to this one, so a single instance can be shared.
  static const DeliverySummary NONE;
  const DeliverySummary* summary = state.totals.Station(QByteArray::fromStdString(view.station));
  station.insert(QStringLiteral("totals"), TotalsObject(summary ? *summary : NONE, hours));
  return station;
}

}  // namespace

// Counts hours as a double, so part hours are kept: 90 minutes is 1.5. A state taken before the
// shift's start gives a negative number, for which TrackersPerHour returns no rate.
double ShiftHours(const BoardState& state) {
  return std::chrono::duration<double, std::ratio<3600>>(state.taken - state.since).count();
}

QByteArray StateJson(const BoardState& state) {
  const double hours = ShiftHours(state);
  QJsonArray stations;
  for (const StationView& view : state.line.stations) {
    stations.append(StationObject(view, state, hours));
  }
  const QJsonObject whole{
      {QStringLiteral("taken"), UtcText(state.taken)},
      {QStringLiteral("since"), UtcText(state.since)},
      {QStringLiteral("history_problem"), TextOrNull(state.historyProblem)},
      {QStringLiteral("stalls"), state.line.stalls},
      {QStringLiteral("line"), TotalsObject(state.totals.Line(), hours)},
      {QStringLiteral("stations"), stations},
  };
  // Compact output has no line breaks, so as the data of a server-sent event it fits on one data
  // line.
  return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

}  // namespace corvel
