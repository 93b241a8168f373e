// The last operator named at this station, kept for the next start, where the "Operator" dialog
// offers it, in the station's settings (station_window/station_settings.h).
#pragma once

#include <QString>

namespace corvel {

// Empty when nobody has been named yet.
QString RememberedOperator();
void RememberOperator(const QString& name);

}  // namespace corvel
