// The ports Windows reports: the ports device class from SetupAPI, with the names and makers
// the drivers give, and any port only the registry's serial-device map knows of.
#pragma once

#include <string_view>

#include "serial/port_list.h"

namespace corvel {

class Win32PortLister final : public PortLister {
 public:
  // In the order of their port numbers (COM2 before COM10).
  std::vector<SystemPort> List() override;
};

// "USB\VID_0403&PID_6001\..." -> the two ids; none for a hardware id without them.
void ReadUsbIds(std::string_view hardwareId, SystemPort& port);

// COM2 before COM10; names without a number after the text ones' order.
bool PortNameBefore(const SystemPort& a, const SystemPort& b);

}  // namespace corvel
