/*
 * Reads a file in one go, up to a size limit, and returns either its bytes or an error that names
 * the path, never both.
 */
#include "profile/small_file.h"

#include <QFile>
#include <QFileInfo>

namespace corvel {

SmallFile ReadSmallFile(const QString& path, qint64 max, std::string_view kind, bool regularOnly) {
  const std::string name = path.toStdString();
  SmallFile read;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    read.error = name + ": cannot be read: " + file.errorString().toStdString();
    return read;
  }
  if (regularOnly && !QFileInfo(path).isFile()) {
    read.error = name + ": is not a regular file";
    return read;
  }
  // One byte past the limit tells a file that is too large from one of exactly `max` bytes,
  // without reading the rest.
  read.bytes = file.read(max + 1);
  if (file.error() != QFileDevice::NoError) {
    read.error = name + ": cannot be read: " + file.errorString().toStdString();
  } else if (read.bytes.size() > max) {
    read.error = name + ": is too large for " + std::string(kind);
  }
  if (!read.Ok()) read.bytes.clear();
  return read;
}

}  // namespace corvel
