/*
 * Turns a byte stream into whole frames and runs of dropped bytes. Push appends to a buffer that
 * lasts between calls, then lets Step judge the head of it until Step has to wait for more bytes.
 * Step drops bytes, hands over a frame or, while the head is incomplete, looks further along for a
 * finished frame.
 */
#include "protocol/frame_assembler.h"

#include <algorithm>

namespace corvel {
namespace {

struct Shape {
  std::uint8_t start1;
  bool checkStart2;
  std::uint8_t start2;
  // Largest length byte accepted. A frame is that value plus 4 bytes, hence FRAME_MAX - 4 for
  // commands.
  std::size_t lengthLimit;
};

// Command frames are at most FRAME_MAX bytes; a reply may fill the finder's whole area. The
// window's finder does not look at a reply's second byte, so neither does this.
constexpr Shape COMMAND_SHAPE = {COMMAND_START_1, true, COMMAND_START_2, FRAME_MAX - 4};
constexpr Shape REPLY_SHAPE = {REPLY_START_1, false, REPLY_START_2, LENGTH_MAX};

const Shape& ShapeOf(FrameKind kind) {
  return kind == FrameKind::Command ? COMMAND_SHAPE : REPLY_SHAPE;
}

}  // namespace

bool FrameAssembler::PlausibleLength(std::uint8_t lengthByte) const {
  return lengthByte >= 1 && lengthByte <= ShapeOf(kind).lengthLimit;
}

// A valid frame that lies wholly in `bytes` from its first byte.
std::optional<FoundFrame> FrameAssembler::CompleteFrameAt(
    std::span<const std::uint8_t> bytes) const {
  const Shape& shape = ShapeOf(kind);
  if (bytes.size() < 3 || bytes[0] != shape.start1) return std::nullopt;
  if (shape.checkStart2 && bytes[1] != shape.start2) return std::nullopt;
  if (!PlausibleLength(bytes[2])) return std::nullopt;
  const std::size_t size = std::size_t{bytes[2]} + 4;
  if (bytes.size() < size) return std::nullopt;
  return FindFrame(bytes.first(size), shape.start1);
}

std::vector<AssembledItem> FrameAssembler::Push(std::span<const std::uint8_t> piece) {
  buffer.insert(buffer.end(), piece.begin(), piece.end());
  std::vector<AssembledItem> out;
  // This ends because a Step that returns true has removed at least one byte.
  while (!buffer.empty() && Step(out)) {
  }
  return out;
}

// Needs count <= buffer.size(). Drops from separate Push calls stay separate items, since each
// Push starts with an empty out.
void FrameAssembler::Drop(std::size_t count, std::vector<AssembledItem>& out) {
  // Adjacent drops merge into one item, so a burst of noise is reported once.
  if (!out.empty() && out.back().dropped) {
    out.back().bytes.insert(out.back().bytes.end(), buffer.begin(), buffer.begin() + count);
  } else {
    AssembledItem item;
    item.dropped = true;
    item.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    out.push_back(std::move(item));
  }
  buffer.erase(buffer.begin(), buffer.begin() + count);
}

bool FrameAssembler::SkipToLaterFrame(std::vector<AssembledItem>& out) {
  // The shortest frame has length byte 1 and so 5 bytes; leaving out the last three positions
  // loses none. Adding on the left avoids an unsigned wrap in a short buffer.
  for (std::size_t at = 1; at + 3 < buffer.size(); ++at) {
    if (CompleteFrameAt(std::span(buffer).subspan(at))) {
      Drop(at, out);
      return true;
    }
  }
  return false;
}

bool FrameAssembler::Step(std::vector<AssembledItem>& out) {
  const Shape& shape = ShapeOf(kind);
  const auto start = std::find(buffer.begin(), buffer.end(), shape.start1);
  // With no start byte at all, start is end() and the whole buffer goes.
  if (start != buffer.begin()) {
    Drop(static_cast<std::size_t>(start - buffer.begin()), out);
    return true;
  }
  if (buffer.size() < 2) return false;
  if (shape.checkStart2 && buffer[1] != shape.start2) {
    Drop(1, out);
    return true;
  }
  if (buffer.size() < 3) return false;
  if (!PlausibleLength(buffer[2])) {
    Drop(1, out);
    return true;
  }
  // For AA 55 02 D2 01 D5 the length byte is 2, so the frame is 2 + 4 = 6 bytes.
  const std::size_t size = std::size_t{buffer[2]} + 4;
  // After a skip the next Step finds the later frame at the head. Otherwise false keeps the bytes
  // for the next Push.
  if (buffer.size() < size) return SkipToLaterFrame(out);

  auto found = CompleteFrameAt(buffer);
  if (!found) {
    Drop(1, out);
    return true;
  }
  AssembledItem item;
  item.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
  item.frame = *found;
  out.push_back(std::move(item));
  buffer.erase(buffer.begin(), buffer.begin() + size);
  return true;
}

}  // namespace corvel
