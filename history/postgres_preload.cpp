#include "history/postgres_preload.h"

#include <cstring>

#ifndef _WIN32
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <thread>
#endif

namespace corvel {

void PreloadPostgresClientFor([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifndef _WIN32
  bool asked = false;
  for (int i = 1; i < argc && !asked; ++i) asked = std::strstr(argv[i], "postgresql://") != nullptr;
  if (!asked) return;
  // Qt's own driver too, which links it: Qt's loader then finds both in place. Never unloaded: the
  // driver keeps using them. A load that fails here fails again, with its reason, when the
  // history is opened.
  const QByteArray driver =
      QFile::encodeName(QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath))
                            .filePath(QStringLiteral("sqldrivers/libqsqlpsql.so")));
  std::thread([driver] { dlopen(driver.constData(), RTLD_NOW | RTLD_LOCAL); }).detach();
#endif
}

}  // namespace corvel
