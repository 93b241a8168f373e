// The board's access key: 32 random bytes in a file of their own, made on first use readable by
// its owner alone (mode 600), and refused when anyone else may read it. The key travels as hex
// (64 characters), in the address the start line prints and in the browser's cookie.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace corvel {

inline constexpr int ACCESS_KEY_BYTES = 32;

// The key in `path` as hex, the file made when it is missing; nullopt with the reason (one line,
// without the program's name) for a file of another size, one others may read, or one that
// cannot be read or made.
std::optional<std::string> LoadOrMakeAccessKey(const QString& path, std::string& error);

}  // namespace corvel
