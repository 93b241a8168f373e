// The log pane's text as lines: it joins them with CR LF and ends with none.
#pragma once

#include <string>
#include <vector>

namespace corvel::testing {

inline std::vector<std::string> SplitLog(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

}  // namespace corvel::testing
