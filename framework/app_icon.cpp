#include "framework/app_icon.h"

#include "app/control_ids.h"

// The images live in a static library, whose resource initialiser the linker drops unless it is
// called by name; Q_INIT_RESOURCE must be used outside any namespace.
static void InitIconResources() {
  Q_INIT_RESOURCE(corvel_config);
}

namespace corvel {

QIcon AppIcon(int resourceId) {
  if (resourceId != IDR_MAINFRAME) return {};
  InitIconResources();
  QIcon icon;
  icon.addFile(QStringLiteral(":/corvel/icon_32.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/corvel/icon.svg"));
  return icon;
}

}  // namespace corvel
