/*
 * Walks an INI text once, line by line, and reports the lines whose settings would be lost or cut.
 * IniLineFaults carries three things from one line to the next: the section it is in, the line
 * where each key was first given, and whether the last value goes on. The findings go through a
 * RefusalList into the returned vector, and its Finish comes after the last of them.
 */
#include "profile/ini_line_check.h"

#include <algorithm>
#include <map>
#include <utility>

#include "profile/profile_rules.h"
#include "profile/shown_text.h"
#include "text/number_text.h"

namespace corvel {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// A value that ends in an odd number of backslashes goes on on the next line.
bool ContinuesOnNextLine(std::string_view value) {
  // Two backslashes are one escaped backslash, so only an odd one left over escapes the line's
  // end: `ab\` goes on, `ab\\` does not. A value of backslashes alone has no other character to
  // count from, so its whole size is the count.
  const auto kept = value.find_last_not_of('\\');
  const std::size_t backslashes =
      kept == std::string_view::npos ? value.size() : value.size() - kept - 1;
  return backslashes % 2 == 1;
}

// Quotes switch the state as they pass: `"a;b"` gives false and `"a";b` true. An escaped quote
// switches nothing, so `\"a;b` gives true.
bool HasSemicolonOutsideQuotes(std::string_view value) {
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      ++i;  // an escaped character is never special
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> IniLineFaults(std::string_view fileName, std::string_view text) {
  std::vector<std::string> faults;
  RefusalList refusals(fileName, faults);
  const auto fault = [&](std::size_t line, const std::string& what) {
    refusals.AddAtLine(line, what);
  };

  std::string section;
  std::map<std::pair<std::string, std::string>, std::size_t> firstLines;
  bool continued = false;
  // Left in place, the mark would hide a '[' at the start of the first line, and the section would
  // be reported as no key = value line.
  if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
  for (std::size_t lineNumber = 1; !text.empty(); ++lineNumber) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // A last line without a line feed ends at the text's size; the min keeps end + 1 from reaching
    // past it.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);

    // The flag is cleared as it is read, and set again if this line goes on too. A continuation is
    // part of a value, so a '[' or '=' in it means nothing here.
    if (std::exchange(continued, false)) {
      continued = ContinuesOnNextLine(line);
      continue;
    }
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.starts_with(';')) continue;
    if (trimmed.starts_with('[')) {
      // The name starts at 1, so its length is close - 1: `[ab]` has close 3 and length 2. Without
      // a ']' the rest of the line is the name.
      const std::size_t close = trimmed.find(']');
      section = std::string(TrimBlanks(
          trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
      fault(lineNumber, "not a key = value line, so it would be skipped");
      continue;
    }
    const std::string key(TrimBlanks(trimmed.substr(0, equals)));
    const std::string_view value = trimmed.substr(equals + 1);
    const std::string shownKey = section.empty()
                                     ? NameForMessage(key)
                                     : "[" + NameForMessage(section) + "] " + NameForMessage(key);
    continued = ContinuesOnNextLine(value);
    if (HasSemicolonOutsideQuotes(value)) {
      fault(lineNumber, shownKey +
                            ": a ';' outside double quotes starts a comment and cuts the value; "
                            "put the value in double quotes, or the comment on a line of its own");
    }
    const auto [first, added] = firstLines.emplace(std::pair{section, key}, lineNumber);
    if (!added) {
      fault(lineNumber,
            shownKey + ": given twice (first on line " + std::to_string(first->second) + ")");
    }
  }
  refusals.Finish();
  return faults;
}

}  // namespace corvel
