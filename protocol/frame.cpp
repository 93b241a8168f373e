/*
 * Builds frames and finds them in received bytes, with one layout and one checksum for both
 * directions. BuildFrame writes the fields in order, and FindFrame reads them back from the first
 * start byte on. Both sum the bytes from the length byte up to the place of the sum, so a change
 * to the layout must be made in both.
 */
#include "protocol/frame.h"

#include <algorithm>

namespace corvel {

std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum & 0xFFu);
}

std::optional<CommandFrame> BuildFrame(std::uint8_t start1, std::uint8_t start2, std::uint8_t code,
                                       std::span<const std::uint8_t> payload) {
  // This check keeps the writes below inside the array: 95 payload bytes give length byte 96, the
  // sum at index 99 and a frame of 100.
  if (payload.size() > PAYLOAD_MAX) return std::nullopt;
  CommandFrame frame;
  auto& b = frame.bytes;
  const auto lengthByte = static_cast<std::uint8_t>(1 + payload.size());
  b[0] = start1;
  b[1] = start2;
  b[2] = lengthByte;
  b[3] = code;
  std::copy(payload.begin(), payload.end(), b.begin() + 4);
  const std::size_t sumAt = 3 + lengthByte;
  b[sumAt] = FrameChecksum(std::span<const std::uint8_t>(b.data() + 2, sumAt - 2));
  frame.length = static_cast<std::uint8_t>(sumAt + 1);
  return frame;
}

std::optional<CommandFrame> BuildCommandFrame(std::uint8_t code,
                                              std::span<const std::uint8_t> payload) {
  return BuildFrame(COMMAND_START_1, COMMAND_START_2, code, payload);
}

std::optional<FoundFrame> FindFrame(std::span<const std::uint8_t> bytesRead,
                                    std::uint8_t startByte) {
  const auto input = bytesRead.first(std::min(bytesRead.size(), RECEIVE_BUFFER_SIZE));
  const auto start = std::find(input.begin(), input.end(), startByte);
  if (start == input.end()) return std::nullopt;

  // Thanks to the zeroed area, the fixed positions below can be read even when the start byte came
  // last.
  std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> area{};
  std::copy(start, input.end(), area.begin());

  const std::uint8_t lengthByte = area[2];
  // At 196 the sum lies at index 199, the last of the area.
  if (lengthByte > LENGTH_MAX) return std::nullopt;
  const std::size_t sumAt = 3 + std::size_t{lengthByte};
  const auto sum = FrameChecksum(std::span<const std::uint8_t>(area.data() + 2, sumAt - 2));
  if (sum != area[sumAt]) return std::nullopt;

  FoundFrame found;
  found.code = area[3];
  found.lengthByte = lengthByte;
  // For a length byte of 0 the unsigned subtraction would wrap to a huge count.
  found.payloadLength = lengthByte > 0 ? lengthByte - 1u : 0u;
  std::copy_n(area.begin() + 4, found.payloadLength, found.payloadBytes.begin());
  return found;
}

}  // namespace corvel
