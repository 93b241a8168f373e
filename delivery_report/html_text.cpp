/*
 * Escapes UTF-8 text for HTML and cuts it by characters, both byte by byte; the escaped characters
 * are ASCII, so a byte inside a multi-byte character is never taken for one.
 */
#include "delivery_report/html_text.h"

#include <algorithm>

namespace corvel {

void AppendHtmlEscaped(QByteArray& out, QByteArrayView utf8) {
  const auto special = [](char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
  };
  // Most values (IMEIs, times, hex) have nothing to escape: appended in one go.
  if (std::none_of(utf8.begin(), utf8.end(), special)) {
    out.append(utf8);
    return;
  }
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

QByteArray HtmlEscaped(QByteArrayView utf8) {
  QByteArray out;
  AppendHtmlEscaped(out, utf8);
  return out;
}

QByteArrayView LeadingCharacters(QByteArrayView utf8, qsizetype count) {
  qsizetype characters = 0;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
    // Cuts where character count + 1 starts: "aéb" with a count of 2 stops at byte 3, after both
    // bytes of é. The result is a view into the caller's bytes.
    if (!continuation && characters++ == count) return utf8.first(i);
  }
  return utf8;
}

}  // namespace corvel
