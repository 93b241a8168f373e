// The names an operator gives the sockets of a hub (`--sockets FILE`), without a toolkit. The
// file is INI-like, one section, one `LABEL = PLACE` line per socket:
//
//   # bench 2, the grey hub
//   [sockets]
//   1 = pci-0000:00:14.0-usb-0:1.1:1.0-port0      <- PLACE as the station names the socket
//   Spare A = pci-0000:00:14.0-usb-0:1.4:1.0-port0
//
// A LABEL is 1 to 32 of the letters A-Z and a-z, digits, space, '-', '_' and '.'. Comments are
// whole lines starting with '#' or ';': never after a value, since Windows location paths hold
// '#'. Blank lines, blanks around both sides, Windows line ends and a UTF-8 byte-order mark are
// taken. Neither a label nor a place may be given twice; a refused line is named by its number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

inline constexpr std::size_t SOCKET_LABEL_MAX = 32;

struct SocketName {
  std::string label;
  std::string place;
};

class SocketNames {
 public:
  // The operator's label for the socket at `place`; none when it is not named.
  std::optional<std::string> LabelOf(std::string_view place) const;
  // The socket a label names; none when no socket has it.
  std::optional<std::string> PlaceOf(std::string_view label) const;
  // What is wrong with naming `place` as `label` here (a bad label, either one taken), or
  // nothing, and then it is named.
  std::optional<std::string> Add(std::string label, std::string place);

  const std::vector<SocketName>& Entries() const { return entries; }
  bool Empty() const { return entries.empty(); }

 private:
  std::vector<SocketName> entries;  // in the file's order
};

// Why `label` cannot be a label, or nothing when it can.
std::optional<std::string> LabelProblem(std::string_view label);

struct SocketNamesResult {
  SocketNames names;
  std::string error;  // "FILE:LINE: reason", empty when read
  bool Ok() const { return error.empty(); }
};

// `fileName` is put in front of the message, as the user named the file.
SocketNamesResult ParseSocketNames(std::string_view fileName, std::string_view text);

// `text` (a file's content, possibly empty) with `added` appended as LABEL = PLACE lines under
// its [sockets] section, which is written first when the text has none. What was there before,
// comments included, is kept as it stood.
std::string WithSocketsAdded(std::string_view text, const std::vector<SocketName>& added);

}  // namespace corvel
