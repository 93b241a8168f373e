// The emulator rebuilds command frames from whatever the tool's side of the line delivers, in
// pieces of any size. Every byte must come out exactly once, as part of a frame or as dropped,
// and the buffer must never hold more than one frame's worth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/tracker-sim/frame_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the piece size, so splits at every boundary get tried.
  const std::size_t piece = 1 + data[0] % 64;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  corvel::sim::FrameAssembler assembler;
  std::size_t out = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    for (const auto& item : assembler.Push(bytes.subspan(at, std::min(piece, bytes.size() - at)))) {
      if (!item.dropped && !corvel::FindCommandFrame(item.bytes)) std::abort();
      out += item.bytes.size();
    }
    if (assembler.Buffered() > corvel::RECEIVE_BUFFER_SIZE + piece) std::abort();
  }
  if (out + assembler.Buffered() != bytes.size()) std::abort();
  return 0;
}
