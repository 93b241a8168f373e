// docs/architecture.md read as the rules it states: the layers table (a folder, the folders it
// may include, the libraries beyond them it may link), the libraries some targets must never
// reach, and the folders the test tiers name.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvel::layout {

struct FolderRule {
  std::string folder;                      // "history", "tools/tracker-sim"
  std::optional<std::set<std::string>> mayInclude;  // nullopt: anything
  std::set<std::string> mayLink;           // libraries from outside, as CMake names them
};

struct KeptApart {
  std::vector<std::string> targets;
  std::vector<std::string> mustNotReach;
};

struct DesignPage {
  std::vector<FolderRule> folders;
  std::vector<KeptApart> keptApart;
  std::set<std::string> testFolders;  // every `tests/...` the Tests section names
  std::vector<std::string> problems;  // what could not be read
};

DesignPage ReadDesignPage(const std::filesystem::path& page);

// The cells of a Markdown table's row; a `|` inside backticks stays in its cell.
std::vector<std::string> TableCells(const std::string& row);
// The texts between backticks in `text`.
std::vector<std::string> CodeSpans(const std::string& text);

}  // namespace corvel::layout
