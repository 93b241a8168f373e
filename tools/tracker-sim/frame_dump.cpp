#include "tools/tracker-sim/frame_dump.h"

#include "protocol/frame_hex.h"

namespace corvel::sim {

std::string FormatRecord(const FrameRecord& record, bool showSecrets) {
  std::string line = record.direction == Direction::ToDevice ? "-> " : "<- ";
  if (record.dropped && !showSecrets) {
    // Dropped bytes may be the tail of a damaged password frame: only their count is shown.
    line += "(dropped " + std::to_string(record.bytes.size()) + " bytes)";
    return line;
  }
  line += record.bytes.empty() ? "(nothing)" : FrameHex(record.bytes, showSecrets);
  if (record.dropped) line += " (dropped)";
  if (record.fault != Fault::None) {
    line += " [";
    line += FaultName(record.fault);
    line += ']';
  }
  return line;
}

}  // namespace corvel::sim
