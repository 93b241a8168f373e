/*
 * Reads a device-ID map from disk with a size limit and passes its text to ParseDeviceIdMap;
 * failures come back as errors in the same result type.
 */
#include "provision/device_id_map_file.h"

#include <QFile>

namespace corvel {

DeviceIdMapResult ReadDeviceIdMap(const QString& path) {
  const std::string name = path.toStdString();
  DeviceIdMapResult refused;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    refused.errors.push_back(name + ": cannot be read: " + file.errorString().toStdString());
    return refused;
  }
  // Asking for one byte over the limit tells a file of exactly the limit from a larger one without
  // reading it all.
  const QByteArray bytes = file.read(DEVICE_ID_MAP_FILE_MAX + 1);
  // A failed read can still return some bytes, which must not pass for the whole map.
  if (file.error() != QFileDevice::NoError) {
    refused.errors.push_back(name + ": cannot be read: " + file.errorString().toStdString());
    return refused;
  }
  if (bytes.size() > DEVICE_ID_MAP_FILE_MAX) {
    refused.errors.push_back(name + ": is too large for a device-ID map (over 16 MiB)");
    return refused;
  }
  return ParseDeviceIdMap(name, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace corvel
