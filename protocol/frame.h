// Byte frames of the tracker protocol.
//
//   command (tool -> tracker):  AA 55 L code payload[L-1] sum
//   reply   (tracker -> tool):  55 AA L code payload[L-1] sum
//
// L counts the code and the payload; sum is the low 8 bits of the bytes from L through the
// last payload byte. Multi-byte numbers in payloads go high byte first.
//
// Finder contract (FindFrame and its two faces FindReplyFrame / FindCommandFrame):
// - Looks only at the first occurrence of the start byte in what one read delivered; bytes
//   before it are dropped, and a bad candidate is not retried at a later start byte.
// - The byte after the start byte is not checked.
// - The candidate is copied into a zeroed RECEIVE_BUFFER_SIZE area, so bytes missing from a
//   short read count as zero; nothing outside that area is ever read.
// - A length byte above LENGTH_MAX would put the checksum outside the area: no frame.
// - Bytes after a good frame (a second frame in the same read) are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvel {

inline constexpr std::size_t FRAME_MAX = 100;            // largest command frame
inline constexpr std::size_t RECEIVE_BUFFER_SIZE = 200;  // bytes examined per poll tick
inline constexpr std::size_t FRAME_OVERHEAD = 5;         // start pair, length, code, sum
inline constexpr std::size_t PAYLOAD_MAX = FRAME_MAX - FRAME_OVERHEAD;  // 95
inline constexpr std::size_t LENGTH_MAX = RECEIVE_BUFFER_SIZE - 4;      // 196

inline constexpr std::uint8_t COMMAND_START_1 = 0xAA;
inline constexpr std::uint8_t COMMAND_START_2 = 0x55;
inline constexpr std::uint8_t REPLY_START_1 = 0x55;
inline constexpr std::uint8_t REPLY_START_2 = 0xAA;

// Where the fields of a frame of either direction lie.
inline constexpr std::size_t LENGTH_AT = 2;
inline constexpr std::size_t CODE_AT = 3;
inline constexpr std::size_t PAYLOAD_AT = 4;

// A frame ready to write: bytes[0, length) are valid.
struct CommandFrame {
  std::array<std::uint8_t, FRAME_MAX> bytes{};
  std::uint8_t length = 0;

  std::span<const std::uint8_t> View() const { return {bytes.data(), length}; }
  // The command it carries, which its reply carries too.
  std::uint8_t Code() const { return bytes[CODE_AT]; }
};

// What the finder yields: the code and the payload as the frame area held it (positions beyond
// the bytes read are zero).
struct FoundFrame {
  std::uint8_t code = 0;
  std::uint8_t lengthByte = 0;
  std::array<std::uint8_t, LENGTH_MAX> payloadBytes{};
  std::size_t payloadLength = 0;

  std::span<const std::uint8_t> Payload() const { return {payloadBytes.data(), payloadLength}; }
};
using ReplyFrame = FoundFrame;

// Low 8 bits of the plain sum of the bytes.
std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes);

// Frame with the given start pair; nullopt when the payload is over PAYLOAD_MAX bytes.
std::optional<CommandFrame> BuildFrame(std::uint8_t start1, std::uint8_t start2, std::uint8_t code,
                                       std::span<const std::uint8_t> payload);

// AA 55 L code payload sum. Never builds more than FRAME_MAX bytes.
std::optional<CommandFrame> BuildCommandFrame(std::uint8_t code,
                                              std::span<const std::uint8_t> payload);

// The one finder, for either direction: it scans for `startByte`. Input beyond
// RECEIVE_BUFFER_SIZE bytes is not looked at.
std::optional<FoundFrame> FindFrame(std::span<const std::uint8_t> bytesRead,
                                    std::uint8_t startByte);

// Tool side: replies start with 0x55.
inline std::optional<ReplyFrame> FindReplyFrame(std::span<const std::uint8_t> bytesRead) {
  return FindFrame(bytesRead, REPLY_START_1);
}

// Tracker side: commands start with 0xAA.
inline std::optional<FoundFrame> FindCommandFrame(std::span<const std::uint8_t> bytesRead) {
  return FindFrame(bytesRead, COMMAND_START_1);
}

}  // namespace corvel
