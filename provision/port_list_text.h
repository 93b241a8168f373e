// One line per serial port for --list-ports, fields separated by tabs so that a script can cut
// them: location, description, manufacturer, serial number, USB vendor:product id ("-" for a
// field the system does not report).
#pragma once

#include <string>

#include "serial/port_list.h"

namespace corvel {

std::string PortListLine(const SystemPort& port);

}  // namespace corvel
