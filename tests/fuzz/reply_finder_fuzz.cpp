// The reply finder takes whatever the line delivered; it must never read outside its area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const auto start : {corvel::REPLY_START_1, corvel::COMMAND_START_1}) {
    const auto found = corvel::FindFrame(bytes, start);
    if (found && (found->payloadLength > corvel::LENGTH_MAX - 1 ||
                  found->payloadLength + 1 != std::max<std::size_t>(found->lengthByte, 1))) {
      std::abort();
    }
  }
  return 0;
}
