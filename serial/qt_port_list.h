// The ports the system reports, from Qt SerialPort (udev on Linux, the device manager's list on
// Windows).
#pragma once

#include "serial/port_list.h"

namespace corvel {

class QtPortLister final : public PortLister {
 public:
  // In the order of their locations, numbers by value (ttyUSB2 before ttyUSB10).
  std::vector<SystemPort> List() override;
};

}  // namespace corvel
