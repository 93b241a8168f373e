// The system's USB serial adapters as slots: udev's events on Linux, the registry's
// serial-device map on Windows. The station watches them, and so does the learning of socket
// names, which must hear of every plug without starting a session.
#pragma once

#include <memory>

#include "station/slot_watch.h"

namespace corvel {

std::unique_ptr<SlotWatch> SystemAdapterWatch();

}  // namespace corvel
