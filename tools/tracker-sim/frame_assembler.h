// Rebuilds command frames (AA 55 L code payload sum) from bytes that arrive in arbitrary pieces.
//
//   Push(piece) -> [frame | dropped bytes]...   partial frame kept for the next piece
//
// A candidate starts at 0xAA 0x55 and is complete once L + 4 bytes are buffered; it is checked
// with the protocol's own finder. Bytes before a start pair, a length that no command frame can
// have, and a candidate whose sum is wrong are dropped (the sum case drops only its 0xAA, so a
// frame hidden behind a stray start byte is still found). While a candidate waits for its tail,
// a complete, valid frame that starts later in the buffer wins over it: a stray AA 55 with a big
// length byte must not swallow the real frame behind it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/frame.h"

namespace corvel::sim {

struct AssembledItem {
  bool dropped = false;             // true: bytes thrown away; false: a whole command frame
  std::vector<std::uint8_t> bytes;  // the frame exactly as received, or the dropped bytes
  FoundFrame frame;                 // valid when !dropped
};

class FrameAssembler {
 public:
  std::vector<AssembledItem> Push(std::span<const std::uint8_t> piece);
  std::size_t Buffered() const { return buffer.size(); }
  void Reset() { buffer.clear(); }

 private:
  // One step on the buffer's head: true when it produced an item or dropped bytes.
  bool Step(std::vector<AssembledItem>& out);
  void Drop(std::size_t count, std::vector<AssembledItem>& out);
  bool SkipToLaterFrame(std::vector<AssembledItem>& out);

  std::vector<std::uint8_t> buffer;
};

}  // namespace corvel::sim
