/*
 * Turns outside text into printable text for messages. Both functions walk the bytes once and send
 * control characters through the same escaper. They differ in what they take in: Latin-1 bytes are
 * converted one by one, while UTF-8 bytes are passed on as they are. The limit counts characters
 * of the input, so escapes can make the result longer than SHOWN_TEXT_MAX.
 */
#include "profile/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace corvel {
namespace {

bool IsControl(std::uint8_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

void AppendEscaped(std::string& out, std::uint8_t c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", unsigned{c});
  out += buffer;
}

void AppendLatin1AsUtf8(std::string& out, std::uint8_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  // Two-byte form, top two bits first: 0xE9 becomes 0xC3 0xA9.
  out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

std::string QuotedForMessage(std::string_view latin1) {
  std::string out = "\"";
  for (std::size_t i = 0; i < latin1.size() && i < SHOWN_TEXT_MAX; ++i) {
    const auto c = static_cast<std::uint8_t>(latin1[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (IsControl(c)) {
      AppendEscaped(out, c);
    } else {
      AppendLatin1AsUtf8(out, c);
    }
  }
  if (latin1.size() > SHOWN_TEXT_MAX) out += "...";
  return out + "\"";
}

std::string NameForMessage(std::string_view utf8) {
  std::string out;
  // The 41st character finds 40 here and cuts the text, so a name of exactly 40 characters gets no
  // dots.
  std::size_t shown = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(utf8[i]);
    // Count characters, not bytes: continuation bytes belong to the character before.
    if ((c & 0xC0) != 0x80 && shown++ == SHOWN_TEXT_MAX) {
      out += "...";
      break;
    }
    // IsControl would not do here: bytes 0x80 to 0x9F also occur as continuation bytes of ordinary
    // characters.
    if (c < 0x20 || c == 0x7F) {
      AppendEscaped(out, c);
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               IsControl(static_cast<std::uint8_t>(utf8[i + 1]))) {
      // U+0080 to U+009F: the C1 controls, which some terminals obey too.
      AppendEscaped(out, static_cast<std::uint8_t>(utf8[++i]));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace corvel
