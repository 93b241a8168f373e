// Rebuilds frames from bytes that arrive in arbitrary pieces: the emulator's commands, and the
// replies of a front end that reads as bytes arrive rather than once per poll tick.
//
//   Push(piece) -> [frame | dropped bytes]...   partial frame kept for the next piece
//
// A candidate starts at the kind's start byte (commands: AA 55; replies: 55 and any byte, as the
// window's finder accepts) and is complete once L + 4 bytes are buffered; it is checked with the
// protocol's own finder. Bytes before a start, a length that no frame of the kind can have, and a
// candidate whose sum is wrong are dropped (the sum case drops only its start byte, so a frame
// hidden behind a stray start byte is still found). While a candidate waits for its tail, a
// complete, valid frame that starts later in the buffer wins over it: a stray start byte with a
// big length byte must not swallow the real frame behind it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/frame.h"

namespace corvel {

enum class FrameKind : std::uint8_t { Command, Reply };

struct AssembledItem {
  bool dropped = false;             // true: bytes thrown away; false: a whole frame
  std::vector<std::uint8_t> bytes;  // the frame exactly as received, or the dropped bytes
  FoundFrame frame;                 // valid when !dropped
};

class FrameAssembler {
 public:
  explicit FrameAssembler(FrameKind kind = FrameKind::Command) : kind(kind) {}

  std::vector<AssembledItem> Push(std::span<const std::uint8_t> piece);
  std::size_t Buffered() const { return buffer.size(); }
  void Reset() { buffer.clear(); }

 private:
  // One step on the buffer's head: true when it produced an item or dropped bytes.
  bool Step(std::vector<AssembledItem>& out);
  void Drop(std::size_t count, std::vector<AssembledItem>& out);
  bool SkipToLaterFrame(std::vector<AssembledItem>& out);
  std::optional<FoundFrame> CompleteFrameAt(std::span<const std::uint8_t> bytes) const;
  bool PlausibleLength(std::uint8_t lengthByte) const;

  FrameKind kind;
  std::vector<std::uint8_t> buffer;
};

}  // namespace corvel
