// The refusals of one file, as the user reads them: each line led by the file's name (and the
// line's number where there is one), at most REFUSALS_SHOWN_MAX of them, then one line that says
// how many more there were.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

inline constexpr std::size_t REFUSALS_SHOWN_MAX = 10;

class RefusalList {
 public:
  // `lines` receives the refusals; it outlives the list.
  RefusalList(std::string_view fileName, std::vector<std::string>& lines)
      : fileName(fileName), lines(lines) {}

  // "file: text"
  void Add(const std::string& text);
  // "file:7: text"
  void AddAtLine(std::size_t lineNumber, const std::string& text);
  // "file: text", about the whole file; never left out, never counted.
  void AddForFile(const std::string& text);
  // Says how many refusals were left out.
  void Finish();

 private:
  void Counted(std::string line);

  std::string fileName;
  std::vector<std::string>& lines;
  std::size_t count = 0;
};

}  // namespace corvel
