// How long an adapter that cannot be opened yet is given: udev may still be setting its rights,
// a modem manager may be probing it. Tried again every OPEN_RETRY_EVERY until OPEN_RETRY_FOR
// after it appeared; then its session fails at "open" with the system's reason.
#pragma once

#include <chrono>
#include <optional>

namespace corvel {

inline constexpr std::chrono::milliseconds OPEN_RETRY_EVERY{100};
inline constexpr std::chrono::milliseconds OPEN_RETRY_FOR{2000};

// The wait before the next try, `since` the tracker appeared; none: give up now.
std::optional<std::chrono::milliseconds> NextOpenTry(std::chrono::milliseconds since);

}  // namespace corvel
