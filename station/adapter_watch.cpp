/*
 * Chooses the adapter watch at compile time and gives the caller ownership of a new one.
 */
#include "station/adapter_watch.h"

#ifdef _WIN32
#include "station/serialcomm_watch.h"
#else
#include "station/udev_watch.h"
#endif

namespace corvel {

std::unique_ptr<SlotWatch> SystemAdapterWatch() {
#ifdef _WIN32
  return std::make_unique<SerialCommWatch>();
#else
  return std::make_unique<UdevWatch>();
#endif
}

}  // namespace corvel
