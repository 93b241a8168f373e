// The number readers take the operator's text; whatever they accept must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = corvel::ReadUnsigned(text)) {
    if (corvel::ReadUnsigned(corvel::FormatUnsigned(*value)) != *value) std::abort();
  }
  if (const auto value = corvel::ReadFloat(text)) {
    if (std::isnan(*value)) std::abort();
    const std::string shown = corvel::FormatFloat(*value);
    // What the window shows is itself a number the reader takes (zero aside: "-0" is refused).
    if (*value != 0.0f && !std::isinf(*value) && !corvel::ReadFloat(shown)) std::abort();
  }
  return 0;
}
