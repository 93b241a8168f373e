/*
 * Reads a size-limited device-ID map file and parses its bytes; a failed read comes back as a
 * result holding that one error and no entries.
 */
#include "session/device_id_map_file.h"

#include "profile/small_file.h"

namespace corvel {

DeviceIdMapResult ReadDeviceIdMap(const QString& path) {
  const SmallFile read =
      ReadSmallFile(path, DEVICE_ID_MAP_FILE_MAX, "a device-ID map (over 16 MiB)");
  if (!read.Ok()) {
    DeviceIdMapResult refused;
    refused.errors.push_back(read.error);
    return refused;
  }
  return ParseDeviceIdMap(path.toStdString(),
                          std::string_view(read.bytes.constData(), read.bytes.size()));
}

}  // namespace corvel
