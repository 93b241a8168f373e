// Whether this build makes labels: their barcodes need libzint and their printing libcups, so
// they are Linux only. On Windows both command lines that take the labels' options refuse them
// with this reason, in one line, and the station window has no "Labels..." entry.
#pragma once

namespace corvel {

#ifdef _WIN32
inline constexpr bool LABELS_IN_THIS_BUILD = false;
#else
inline constexpr bool LABELS_IN_THIS_BUILD = true;
#endif

inline constexpr auto LABELS_UNAVAILABLE = "labels are not available in the Windows build";

}  // namespace corvel
