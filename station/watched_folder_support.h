// Whether this build can take trackers from a watched folder (--watch-dir): it needs inotify, so
// it is Linux only; on Windows trackers are seen only as their USB serial adapters appear. Both
// command lines that take --watch-dir refuse it with this reason, in one line.
#pragma once

namespace corvel {

#ifdef _WIN32
inline constexpr bool WATCHED_FOLDER_IN_THIS_BUILD = false;
#else
inline constexpr bool WATCHED_FOLDER_IN_THIS_BUILD = true;
#endif

inline constexpr auto WATCHED_FOLDER_UNAVAILABLE =
    "--watch-dir is not available in the Windows build: trackers are seen as their USB serial "
    "adapters appear";

}  // namespace corvel
