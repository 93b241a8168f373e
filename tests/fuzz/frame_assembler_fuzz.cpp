// Both sides rebuild frames from whatever the line delivers, in pieces of any size: the emulator
// its commands, the provisioning front end its replies. Every byte must come out exactly once, as
// part of a frame or as dropped, and the buffer must never hold more than one frame's worth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/frame_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the kind and the piece size, so splits at every boundary get tried.
  const auto kind = (data[0] & 0x80) != 0 ? corvel::FrameKind::Reply : corvel::FrameKind::Command;
  const std::size_t piece = 1 + data[0] % 64;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  corvel::FrameAssembler assembler(kind);
  std::size_t out = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    for (const auto& item : assembler.Push(bytes.subspan(at, std::min(piece, bytes.size() - at)))) {
      if (!item.dropped) {
        const auto found = kind == corvel::FrameKind::Reply ? corvel::FindReplyFrame(item.bytes)
                                                            : corvel::FindCommandFrame(item.bytes);
        if (!found || found->code != item.frame.code) std::abort();
      }
      out += item.bytes.size();
    }
    if (assembler.Buffered() > corvel::RECEIVE_BUFFER_SIZE + piece) std::abort();
  }
  if (out + assembler.Buffered() != bytes.size()) std::abort();
  return 0;
}
