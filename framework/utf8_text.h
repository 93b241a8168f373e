// The core's texts are UTF-8 byte strings; the host shows them as QStrings. One definition for
// every file of the host, so no file keeps a private copy under the same name.
#pragma once

#include <QString>
#include <string_view>

namespace corvel {

inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace corvel
