#include "station_window/station_icon.h"

// The images live in a static library, whose resource initialiser the linker drops unless it is
// called by name; Q_INIT_RESOURCE must be used outside any namespace.
static void InitStationIconResources() {
  Q_INIT_RESOURCE(corvel_station);
}

namespace corvel {

QIcon StationIcon() {
  InitStationIconResources();
  QIcon icon;
  icon.addFile(QStringLiteral(":/corvel-station/icon_32.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/corvel-station/icon.svg"));
  return icon;
}

}  // namespace corvel
