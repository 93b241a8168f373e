// The ports the system reports on Linux, from Qt SerialPort (which asks udev).
#pragma once

#include "serial/port_list.h"

namespace corvel {

class QtPortLister final : public PortLister {
 public:
  // In the order of their locations, numbers by value (ttyUSB2 before ttyUSB10).
  std::vector<SystemPort> List() override;
};

}  // namespace corvel
