// The last operator named at this station, kept for the next start, where the "Operator" dialog
// offers it. In the user's settings: QSettings "corvel-config" / "corvel-station" (on Linux
// $XDG_CONFIG_HOME/corvel-config/corvel-station.conf).
#pragma once

#include <QString>

namespace corvel {

// Empty when nobody has been named yet.
QString RememberedOperator();
void RememberOperator(const QString& name);

}  // namespace corvel
