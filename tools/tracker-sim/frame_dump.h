// Console lines for the frames a tracker sees and sends:
//   -> AA 55 02 D2 01 D5              a command received
//   <- 55 AA 02 D2 01 D5              a reply sent
//   <- 00 13 FE 55 AA 01 CB CC [noise]
//   <- (nothing) [silence]
//   -> (dropped 2 bytes)              bytes that formed no frame
// Secrets print as "**" unless showSecrets (protocol/frame_hex.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/tracker-sim/tracker_device.h"

namespace corvel::sim {

std::string FormatRecord(const FrameRecord& record, bool showSecrets);

}  // namespace corvel::sim
