// A small file read whole (a profile, a device-ID map), with the refusal that names it when it
// cannot be read or is larger than such a file ever is.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace corvel {

struct SmallFile {
  QByteArray bytes;
  std::string error;  // "name: cannot be read: ...", empty when read
  bool Ok() const { return error.empty(); }
};

// Reads at most `max` bytes and refuses a larger file as "is too large for `kind`". With
// `regularOnly`, a pipe or a device is refused too (a reader that opens the file again would not
// get the same bytes). Messages name the file as `path` gives it.
SmallFile ReadSmallFile(const QString& path, qint64 max, std::string_view kind,
                        bool regularOnly = false);

}  // namespace corvel
