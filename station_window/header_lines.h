// What the top of the station window says, and its shift counters, as text: the profile in use
// (only its file name and its groups' keys, never a value), the operator, the history and the
// station, the lock. The window sets them on its labels; a screen reader and the tests read the
// same words.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "station_window/shift_counters.h"

namespace corvel {

QString ProfileLine(const QString& fileName);          // "Profile: bench.ini"
QString RefusedProfileLine(const QString& fileName);   // "No profile in use: bench.ini was refused"
inline const QString NOTHING_WATCHED_LINE =
    QStringLiteral("Nothing is watched until a good profile is chosen.");
QString GroupsLine(const std::string& keys);           // "Groups: device_id, apn"
// "History: PLACE    Station: NAME", or "History: off    Station: NAME" without a history.
QString HistoryLine(const std::string& historyPlace, const std::string& station);
// "Operator: NAME", or "Operator: (nobody named)", which the window shows as a warning.
QString OperatorLine(const QString& operatorName);
QString LockLine(bool locked);
QString WatchLostLine(const std::string& reason);      // "Not watching any more: REASON"

// Configured, failed, skipped and trackers per hour, one line each, as the counters show them.
QStringList CounterLines(const ShiftCounters& counters, ShiftCounters::Clock::time_point now);

}  // namespace corvel
