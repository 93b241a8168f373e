// Where the station window keeps what it remembers for the next start: the user's settings,
// QSettings "corvel-config" / "corvel-station" (on Linux
// $XDG_CONFIG_HOME/corvel-config/corvel-station.conf).
#pragma once

#include <QSettings>

namespace corvel {

inline QSettings StationSettings() {
  return QSettings(QStringLiteral("corvel-config"), QStringLiteral("corvel-station"));
}

}  // namespace corvel
