// The device-ID map read from its file (see device_id_map.h for the format).
#pragma once

#include <QString>

#include "session/device_id_map.h"

namespace corvel {

// Larger files are refused unread: some 600 000 trackers fit.
inline constexpr qint64 DEVICE_ID_MAP_FILE_MAX = 16 << 20;

// Messages name the file as `path` gives it.
DeviceIdMapResult ReadDeviceIdMap(const QString& path);

}  // namespace corvel
