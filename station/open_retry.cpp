#include "station/open_retry.h"

#include <algorithm>

namespace corvel {

std::optional<std::chrono::milliseconds> NextOpenTry(std::chrono::milliseconds since) {
  if (since >= OPEN_RETRY_FOR) return std::nullopt;
  // The last try falls on the limit itself, not a whole interval past it.
  return std::min(OPEN_RETRY_EVERY, OPEN_RETRY_FOR - since);
}

}  // namespace corvel
