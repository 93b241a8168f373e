// The socket names' file: read whole before anything is watched, written back once when
// learning ends. The write is atomic (a temporary file renamed over the old one): a station
// reading it at that moment sees the old names or the new, never half a file. A new file is the
// owner's alone (mode 600); one that exists keeps its mode, so the file a service reads stays
// readable to it.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "station/socket_names.h"

namespace corvel {

struct SocketNamesFile {
  SocketNamesResult read;  // the names, or "FILE:LINE: reason"
  std::string text;        // the file's content as read; empty for a file not there yet
};

// The names in `path`. With `missingIsEmpty` a file that is not there holds no names (learning
// starts one); otherwise it is refused like any file that cannot be read.
SocketNamesFile ReadSocketNamesFile(const QString& path, bool missingIsEmpty = false);

// Writes `before` (the file's text as read) with `added` appended. False with the reason.
bool WriteSocketNamesFile(const QString& path, std::string_view before,
                          const std::vector<SocketName>& added, std::string& error);

}  // namespace corvel
