// The design of record, docs/architecture.md, held against the tree and the build: which folder
// includes which, which target links what, which folders the page knows, and whether the links of
// the manual (README.md, docs/) and the man pages and guides the README names lead anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/layout/design_page.h"
#include "tests/layout/target_graph.h"

namespace corvel::layout {
namespace {

namespace fs = std::filesystem;

const fs::path ROOT = CORVEL_SOURCE_DIR;
// Folders that are not the program's: the build's output, the tests and benchmarks (they may
// include and link anything, and have their own rows), what a person runs or reads.
const std::set<std::string> NOT_SOURCE = {"build", "tests", "bench", "cmake", "docs", "res",
                                          "scripts", "tools"};

class Layout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    page = ReadDesignPage(ROOT / "docs/architecture.md");
    graph = ReadTargetGraph(CORVEL_TARGET_GRAPH);
  }

  // The row a path of the tree falls under (the longest folder that holds it), or null.
  static const FolderRule* RowOf(const std::string& path) {
    const FolderRule* best = nullptr;
    for (const FolderRule& rule : page.folders) {
      if ((path == rule.folder || path.rfind(rule.folder + "/", 0) == 0) &&
          (best == nullptr || rule.folder.size() > best->folder.size())) {
        best = &rule;
      }
    }
    return best;
  }

  static bool MayUse(const FolderRule& rule, const std::string& folder) {
    return folder == rule.folder || !rule.mayInclude || rule.mayInclude->contains(folder);
  }

  static std::string Allowed(const FolderRule& rule) {
    if (!rule.mayInclude) return "anything";
    std::string list;
    for (const std::string& folder : *rule.mayInclude) list += (list.empty() ? "" : ", ") + folder;
    return list.empty() ? "nothing" : list;
  }

  static DesignPage page;
  static TargetGraph graph;
};

DesignPage Layout::page;
TargetGraph Layout::graph;

std::string Relative(const fs::path& path) {
  return fs::relative(path, ROOT).generic_string();
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsSource(const fs::path& path) {
  static const std::set<std::string> EXTENSIONS = {".h", ".cpp", ".cc", ".c", ".in"};
  return EXTENSIONS.contains(path.extension().string());
}

TEST_F(Layout, ThePageCanBeRead) {
  for (const std::string& problem : page.problems) ADD_FAILURE() << problem;
  EXPECT_FALSE(page.folders.empty());
  EXPECT_FALSE(graph.targets.empty()) << CORVEL_TARGET_GRAPH << " holds no target";
}

// A folder of the program's sources (a CMakeLists.txt of its own, at the top or under tools/) is a
// row of the layers table, and every row is a folder of the tree.
TEST_F(Layout, EverySourceFolderIsARowAndEveryRowAFolder) {
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(ROOT)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name[0] == '.' || NOT_SOURCE.contains(name)) continue;
    if (name.rfind("build", 0) == 0) continue;
    if (fs::exists(entry.path() / "CMakeLists.txt")) folders.insert(name);
  }
  for (const auto& entry : fs::directory_iterator(ROOT / "tools")) {
    if (fs::exists(entry.path() / "CMakeLists.txt")) folders.insert(Relative(entry.path()));
  }
  std::set<std::string> rows;
  for (const FolderRule& rule : page.folders) rows.insert(rule.folder);
  for (const std::string& folder : folders) {
    EXPECT_TRUE(rows.contains(folder))
        << folder << "/ is a source folder that docs/architecture.md's layers table has no row for";
  }
  for (const std::string& row : rows) {
    EXPECT_TRUE(fs::is_directory(ROOT / row))
        << "docs/architecture.md has a row for " << row << "/, which is no folder";
  }
}

TEST_F(Layout, EveryTestFolderIsOnThePage) {
  for (const auto& entry : fs::directory_iterator(ROOT / "tests")) {
    if (!entry.is_directory()) continue;
    const std::string folder = Relative(entry.path());
    EXPECT_TRUE(page.testFolders.contains(folder))
        << folder << "/ is named nowhere in docs/architecture.md's Tests section";
  }
  for (const std::string& named : page.testFolders) {
    EXPECT_TRUE(fs::exists(ROOT / named))
        << "docs/architecture.md's Tests section names " << named << ", which does not exist";
  }
}

// `#include "FOLDER/..."` only from the folder itself and the folders its row allows; the
// header CMake generates (corvel/build_settings.h) from anywhere.
TEST_F(Layout, IncludesFollowTheTable) {
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+/[^"]+)\")");
  for (const FolderRule& rule : page.folders) {
    if (!rule.mayInclude || !fs::is_directory(ROOT / rule.folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(ROOT / rule.folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const std::string file = Relative(entry.path());
      if (RowOf(file) != &rule) continue;  // a folder below with a row of its own
      for (const std::string& line : Lines(entry.path())) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string included = match[1];
        if (included.rfind("corvel/", 0) == 0) continue;
        const FolderRule* from = RowOf(included);
        EXPECT_TRUE(from != nullptr && MayUse(rule, from->folder))
            << file << " includes " << included << ": " << rule.folder << "/ may include "
            << Allowed(rule);
      }
    }
  }
}

// A target links the project's libraries of its own folder, of the folders its row allows and of
// the root (the generated build settings), and from outside only what its row names.
TEST_F(Layout, LinksFollowTheTable) {
  for (const auto& [name, target] : graph.targets) {
    if (target.folder.empty() || target.folder == "<imported>") continue;
    const FolderRule* rule = RowOf(target.folder);
    if (rule == nullptr) {
      ADD_FAILURE() << name << " is made in " << target.folder << "/, which has no row";
      continue;
    }
    if (!rule->mayInclude) continue;
    for (const std::string& link : target.links) {
      if (graph.IsOurs(link)) {
        const std::string& folder = graph.targets.at(link).folder;
        if (folder.empty()) continue;
        const FolderRule* from = RowOf(folder);
        EXPECT_TRUE(from != nullptr && MayUse(*rule, from->folder))
            << name << " (" << rule->folder << "/) links " << link << " of " << folder
            << "/: it may link the libraries of " << Allowed(*rule);
      } else {
        EXPECT_TRUE(rule->mayLink.contains(link))
            << name << " (" << rule->folder << "/) links " << link
            << ", which its row's \"may link\" does not name";
      }
    }
  }
}

TEST_F(Layout, TargetsKeptApartNeverReachWhatTheyMustNot) {
  EXPECT_FALSE(page.keptApart.empty());
  for (const KeptApart& apart : page.keptApart) {
    for (const std::string& target : apart.targets) {
      if (!graph.targets.contains(target)) {
        ADD_FAILURE() << "docs/architecture.md keeps " << target << " apart: no such target";
        continue;
      }
      const std::set<std::string> reached = graph.Reached(target);
      for (const std::string& kept : apart.mustNotReach) {
        EXPECT_FALSE(reached.contains(kept)) << target << " reaches " << kept;
      }
    }
  }
}

std::vector<fs::path> Manual() {
  std::vector<fs::path> files{ROOT / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(ROOT / "docs")) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Decoded(const std::string& target) {
  std::string text;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size()) {
      text += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += target[i];
    }
  }
  return text;
}

// [text](target) and ![picture](target) relative to the page; a link to a place on the web or to
// a heading of the same page is not followed.
TEST_F(Layout, RelativeLinksInTheManualPointSomewhere) {
  const std::regex link(R"(\]\(([^)\s]+)(\s+"[^"]*")?\))");
  for (const fs::path& file : Manual()) {
    int number = 0;
    for (const std::string& line : Lines(file)) {
      ++number;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), link);
           it != std::sregex_iterator(); ++it) {
        std::string target = (*it)[1];
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0 ||
            target[0] == '#') {
          continue;
        }
        target = Decoded(target.substr(0, target.find('#')));
        EXPECT_TRUE(fs::exists(file.parent_path() / target))
            << Relative(file) << ":" << number << " links to " << target << ", which is not there";
      }
    }
  }
}

// What the front page sends a reader to: `man PROGRAM`, PROGRAM(1), res/man/..., docs/...
TEST_F(Layout, TheManPagesAndGuidesTheReadmeNamesExist) {
  const std::regex path(R"(\b((?:docs|res/man)/[A-Za-z0-9_./-]+\.(?:md|1)))");
  const std::regex manCall(R"(\bman (corvel-[a-z]+)|\b(corvel-[a-z]+)\(1\))");
  int number = 0;
  std::size_t named = 0;
  for (const std::string& line : Lines(ROOT / "README.md")) {
    ++number;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), path);
         it != std::sregex_iterator(); ++it, ++named) {
      EXPECT_TRUE(fs::exists(ROOT / (*it)[1].str()))
          << "README.md:" << number << " names " << (*it)[1] << ", which is not there";
    }
    for (auto it = std::sregex_iterator(line.begin(), line.end(), manCall);
         it != std::sregex_iterator(); ++it, ++named) {
      const std::string program = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      EXPECT_TRUE(fs::exists(ROOT / "res/man" / (program + ".1")))
          << "README.md:" << number << " names the man page of " << program
          << ", and res/man/" << program << ".1 is not there";
    }
  }
  EXPECT_GT(named, 0u) << "README.md names no man page and no guide";
}

}  // namespace
}  // namespace corvel::layout
