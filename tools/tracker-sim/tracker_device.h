// The tracker's side of the protocol, with no I/O and no clock.
//
//   bytes from the line --Feed--> FrameAssembler --> command frame --> settings + reply
//                                                                        | FaultPlan
//   Response { chunks (bytes + delay before each), hangUp } <------------+
//
// The caller (the pseudo-terminal program; SimSerialPort and the tests' tracker line in memory)
// puts the chunks on its line when their delays have passed. Every frame in both directions is
// kept in Records().
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/frame_assembler.h"
#include "tools/tracker-sim/faults.h"
#include "tools/tracker-sim/tracker_settings.h"

namespace corvel::sim {

enum class Direction : std::uint8_t { ToDevice, FromDevice };

struct FrameRecord {
  Direction direction = Direction::ToDevice;
  std::vector<std::uint8_t> bytes;     // as on the line; a silenced reply has none
  std::uint8_t code = 0;               // the command's code (a reply records what it answers)
  Fault fault = Fault::None;           // replies only
  bool dropped = false;                // ToDevice bytes that formed no frame
  std::vector<std::uint8_t> intended;  // replies: the correct reply, before any fault
};

struct Chunk {
  std::vector<std::uint8_t> bytes;
  std::chrono::milliseconds delay{0};  // after the previous chunk (or the command)
};

struct Response {
  std::vector<Chunk> chunks;
  bool hangUp = false;  // the line drops hangUpDelay after the last chunk
  std::chrono::milliseconds hangUpDelay{0};
  bool settingsChanged = false;  // a command stored a value different from before
};

inline constexpr std::string_view DEFAULT_IMEI = "356938035643809";
inline constexpr std::chrono::milliseconds DEFAULT_FAULT_DELAY{500};
inline constexpr std::chrono::milliseconds DEFAULT_SPLIT_GAP{150};
// Long enough for a tool polling every 100 ms to read the last reply before the line drops.
inline constexpr std::chrono::milliseconds DEFAULT_HANGUP_GAP{250};
// Bytes put in front of a reply by the noise fault: none of them is a reply start byte.
inline constexpr std::uint8_t NOISE_BYTES[] = {0x00, 0x13, 0xFE};

class TrackerDevice {
 public:
  TrackerDevice() = default;

  // Takes bytes from the line in any pieces; answers each command frame completed by them.
  // After a hang-up the device answers nothing until ResumeAfterHangUp().
  Response Feed(std::span<const std::uint8_t> bytes);

  // False (IMEI unchanged) unless exactly 15 decimal digits.
  bool SetImei(std::string_view imei);
  const std::string& Imei() const { return imei; }

  FaultPlan& Faults() { return faults; }
  void SetFaultDelay(std::chrono::milliseconds delay) { faultDelay = delay; }
  void SetSplitGap(std::chrono::milliseconds gap) { splitGap = gap; }
  // The line drops once, right after the n-th reply (0: never).
  void SetHangUpAfter(std::uint32_t count) { hangUpAfter = count; }
  void SetHangUpGap(std::chrono::milliseconds gap) { hangUpGap = gap; }
  bool HungUp() const { return hungUp; }
  // The line is back: partial input is forgotten, replies resume.
  void ResumeAfterHangUp();

  const TrackerSettings& Settings() const { return settings; }
  TrackerSettings& MutableSettings() { return settings; }
  const std::vector<FrameRecord>& Records() const { return records; }
  std::uint32_t RepliesSent() const { return replies; }

  // The correct reply frame to a command, or empty for a code that gets none.
  std::vector<std::uint8_t> ReplyTo(const FoundFrame& command) const;

 private:
  void Answer(const FoundFrame& command, Response& out);
  std::vector<Chunk> ApplyFault(Fault fault, std::vector<std::uint8_t> reply) const;

  TrackerSettings settings;
  std::string imei{DEFAULT_IMEI};
  FrameAssembler assembler;
  FaultPlan faults;
  std::chrono::milliseconds faultDelay = DEFAULT_FAULT_DELAY;
  std::chrono::milliseconds splitGap = DEFAULT_SPLIT_GAP;
  std::uint32_t hangUpAfter = 0;
  std::chrono::milliseconds hangUpGap = DEFAULT_HANGUP_GAP;
  std::uint32_t replies = 0;
  bool hungUp = false;
  std::vector<FrameRecord> records;
};

}  // namespace corvel::sim
