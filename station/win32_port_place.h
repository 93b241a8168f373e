// Where Windows places a serial port, from SetupAPI: whether it is on USB, and the place on the
// hub it is plugged into, which stays the same when the adapter is plugged in again.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvel {

struct PortPlace {
  bool onUsb = false;
  std::string locationPath;  // the first of the port's device's location paths; empty: none
};

// What SetupAPI knows of the present port named `comName` (COM7), from the ports and modems
// classes; none when no such device has that name (a port Wine maps, a virtual port).
std::optional<PortPlace> FindPortPlace(std::string_view comName);

// Whether a port's device is on USB, from its instance id and the instance id of the device it
// sits directly under: either is enumerated by USB (the enumerator being the id's first part).
// The parent counts for vendor drivers with a bus of their own between the port and USB
// ("FTDIBUS\..." under "USB\VID_0403&PID_6001\..."); the devices further up do not, or a
// Bluetooth port ("BTHENUM\..." under "BTH\..." under a USB radio) would pass for an adapter.
bool EnumeratedByUsb(std::string_view deviceId, std::string_view parentId);

}  // namespace corvel
