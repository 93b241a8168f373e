/*
 * Words the lines that tell the operator the station's set-up, lock and shift counts. The
 * functions keep no state, so a line has to be built again when its values change.
 */
#include "station_window/header_lines.h"

namespace corvel {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

QString ProfileLine(const QString& fileName) {
  return QStringLiteral("Profile: %1").arg(fileName);
}

QString RefusedProfileLine(const QString& fileName) {
  return QStringLiteral("No profile in use: %1 was refused").arg(fileName);
}

QString GroupsLine(const std::string& keys) {
  return QStringLiteral("Groups: %1").arg(Q(keys));
}

QString HistoryLine(const std::string& historyPlace, const std::string& station) {
  // Each part fills its own %1 before the two are joined, so a history place that itself contains
  // "%1" cannot swallow the station's name.
  return (historyPlace.empty() ? QStringLiteral("History: off")
                               : QStringLiteral("History: %1").arg(Q(historyPlace))) +
         QStringLiteral("    Station: %1").arg(Q(station));
}

QString OperatorLine(const QString& operatorName) {
  return operatorName.isEmpty() ? QStringLiteral("Operator: (nobody named)")
                                : QStringLiteral("Operator: %1").arg(operatorName);
}

QString LockLine(bool locked) {
  return locked ? QStringLiteral("LOCKED: profile, operator and options cannot be changed")
                : QStringLiteral("Unlocked");
}

QString WatchLostLine(const std::string& reason) {
  return QStringLiteral("Not watching any more: %1").arg(Q(reason));
}

QStringList CounterLines(const ShiftCounters& counters, ShiftCounters::Clock::time_point now) {
  // The order is fixed: configured, failed, skipped, rate. Only the rate is given the time, so it
  // has to be asked for again with a new one even when no count has changed.
  return {QStringLiteral("\u2714 Configured: %1").arg(counters.Configured()),
          QStringLiteral("\u2716 Failed: %1").arg(counters.Failed()),
          QStringLiteral("\u21B7 Skipped: %1").arg(counters.Skipped()),
          QStringLiteral("Trackers per hour: %1").arg(Q(PerHourText(counters.PerHour(now))))};
}

}  // namespace corvel
