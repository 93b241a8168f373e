/*
 * Cuts a stream that arrives in arbitrary pieces into valid command frames and dropped stretches,
 * in stream order. Push adds to the buffer and repeats Step until it can't decide; what is left
 * waits for the next Push. Step, Drop and SkipToLaterFrame all consume from the front of that
 * buffer.
 */
#include "tools/tracker-sim/frame_assembler.h"

#include <algorithm>

namespace corvel::sim {
namespace {

// Command frames are at most FRAME_MAX bytes, so L is 1 (code only) to FRAME_MAX - 4.
constexpr std::size_t LENGTH_LIMIT = FRAME_MAX - 4;

bool PlausibleLength(std::uint8_t lengthByte) {
  return lengthByte >= 1 && lengthByte <= LENGTH_LIMIT;
}

// A valid command frame that lies wholly in `bytes` from its first byte.
std::optional<FoundFrame> CompleteFrameAt(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3 || bytes[0] != COMMAND_START_1 || bytes[1] != COMMAND_START_2) {
    return std::nullopt;
  }
  if (!PlausibleLength(bytes[2])) return std::nullopt;
  const std::size_t size = std::size_t{bytes[2]} + 4;
  if (bytes.size() < size) return std::nullopt;
  return FindCommandFrame(bytes.first(size));
}

}  // namespace

std::vector<AssembledItem> FrameAssembler::Push(std::span<const std::uint8_t> piece) {
  buffer.insert(buffer.end(), piece.begin(), piece.end());
  std::vector<AssembledItem> out;
  while (!buffer.empty() && Step(out)) {
  }
  return out;
}

// Merging reaches only items of the current Push, as each call starts a new list.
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

// False leaves the buffer as it was, so Push stops and waits for more bytes.
bool FrameAssembler::SkipToLaterFrame(std::vector<AssembledItem>& out) {
  for (std::size_t at = 1; at + 3 < buffer.size(); ++at) {
    if (CompleteFrameAt(std::span(buffer).subspan(at))) {
      Drop(at, out);
      return true;
    }
  }
  return false;
}

bool FrameAssembler::Step(std::vector<AssembledItem>& out) {
  const auto start = std::find(buffer.begin(), buffer.end(), COMMAND_START_1);
  if (start != buffer.begin()) {
    Drop(static_cast<std::size_t>(start - buffer.begin()), out);
    return true;
  }
  if (buffer.size() < 2) return false;
  if (buffer[1] != COMMAND_START_2) {
    Drop(1, out);
    return true;
  }
  if (buffer.size() < 3) return false;
  if (!PlausibleLength(buffer[2])) {
    Drop(1, out);
    return true;
  }
  const std::size_t size = std::size_t{buffer[2]} + 4;
  // A stray header in noise can announce bytes that never come. With a length byte of 12 it would
  // hold up the stream until 16 bytes were there, so a complete frame already behind it is looked
  // for first.
  if (buffer.size() < size) return SkipToLaterFrame(out);

  auto found = CompleteFrameAt(buffer);
  if (!found) {
    // Only the start byte goes, since a real frame may begin inside the rejected bytes.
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

}  // namespace corvel::sim
