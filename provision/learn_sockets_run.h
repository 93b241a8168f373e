// corvel-provision --learn-sockets FILE: the sockets of a hub named on a terminal, no root and
// no udev rule. The system's USB serial adapters are watched as the station watches them, but
// nothing is ever opened: each adapter plugged in only says where it is. What the operator is
// told goes to standard error; FILE is written once, at the end.
#pragma once

#include "provision/provision_command_line.h"

namespace corvel {

// 0 when FILE was written, 1 when nothing was learned (FILE untouched), 2 when FILE is refused
// or the adapters cannot be watched.
int LearnSockets(const ProvisionCommandLine& line);

}  // namespace corvel
