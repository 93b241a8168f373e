/*
 * Turns a Markdown design page into rules about folders and targets. The page's lines are first
 * gathered into tables, which are recognised by their column names and not by their place, so
 * columns and tables may move freely. Cells are then split into code spans or comma lists to fill
 * the rules, and a second pass over the same lines collects the test folders. What is missing is
 * noted in the problems and reading goes on; only a page that cannot be opened ends it early.
 */
#include "tests/layout/design_page.h"

#include <fstream>
#include <regex>

namespace corvel::layout {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Makes "tests/layout/" and "tests/layout" the same name, so that rules and folder lists can be
// compared as plain strings.
std::string WithoutSlash(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// A table of the page: its header's cells and its rows' cells.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  std::optional<std::size_t> Column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    return std::nullopt;
  }
};

// Adjacent lines that start with a pipe form one table, the first of them its header; any other
// line ends it. A line of nothing but pipes, dashes, colons and spaces is the rule under the
// header and is dropped.
std::vector<Table> TablesOf(const std::vector<std::string>& lines) {
  std::vector<Table> tables;
  bool inTable = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] != '|') {
      inTable = false;
      continue;
    }
    if (!inTable) {
      tables.push_back({TableCells(line), {}});
      inTable = true;
    } else if (line.find_first_not_of("|-: ") != std::string::npos) {
      tables.back().rows.push_back(TableCells(line));
    }
  }
  return tables;
}

// "protocol, text, `session`" -> {protocol, text, session}; "—" or empty -> {}.
std::set<std::string> FolderList(const std::string& cell) {
  std::set<std::string> folders;
  std::string item;
  // The added comma closes the last item, so it is stored by the same branch as the others.
  std::string text = cell + ",";
  for (char c : text) {
    if (c == ',') {
      item = WithoutSlash(Trim(item));
      if (!item.empty() && item != "—" && item != "-") folders.insert(item);
      item.clear();
    } else if (c != '`') {
      item += c;
    }
  }
  return folders;
}

}  // namespace

std::vector<std::string> TableCells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool code = false;
  const std::string line = Trim(row);
  // Starts at 1 to pass over the leading pipe. A pipe between backticks does not split: "| `a|b` |
  // c |" gives "`a|b`" and "c", the backticks kept for CodeSpans.
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // A row without its closing pipe still gives its last cell; after a closing pipe nothing is
  // left, and no empty cell is added.
  if (!Trim(cell).empty()) cells.push_back(Trim(cell));
  return cells;
}

std::vector<std::string> CodeSpans(const std::string& text) {
  std::vector<std::string> spans;
  std::size_t at = 0;
  while ((at = text.find('`', at)) != std::string::npos) {
    const std::size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    spans.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return spans;
}

DesignPage ReadDesignPage(const std::filesystem::path& page) {
  DesignPage design;
  std::ifstream in(page);
  if (!in) {
    design.problems.push_back(page.string() + " cannot be read");
    return design;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  bool layers = false;
  bool apart = false;
  for (const Table& table : TablesOf(lines)) {
    const auto folder = table.Column("folder");
    const auto include = table.Column("may include");
    const auto link = table.Column("may link");
    if (folder && include && link) {
      layers = true;
      for (const auto& row : table.rows) {
        // A short row would be indexed past its end below, so it is reported and left out.
        if (row.size() <= std::max({*folder, *include, *link})) {
          design.problems.push_back("a row of the layers table has too few cells");
          continue;
        }
        // "anything" leaves mayInclude unset, which differs from a dash: that gives an empty set,
        // a folder that may include none.
        const bool anything = Trim(row[*include]) == "anything";
        std::set<std::string> mayLink;
        for (const std::string& name : CodeSpans(row[*link])) mayLink.insert(name);
        for (const std::string& named : CodeSpans(row[*folder])) {
          FolderRule rule{WithoutSlash(named), std::nullopt, mayLink};
          if (!anything) rule.mayInclude = FolderList(row[*include]);
          design.folders.push_back(rule);
        }
      }
    }
    const auto targets = table.Column("targets");
    const auto reach = table.Column("must not reach");
    if (targets && reach) {
      apart = true;
      for (const auto& row : table.rows) {
        if (row.size() <= std::max(*targets, *reach)) continue;
        design.keptApart.push_back({CodeSpans(row[*targets]), CodeSpans(row[*reach])});
      }
    }
  }
  if (!layers) design.problems.push_back("no table with the columns folder, may include, may link");
  if (!apart) design.problems.push_back("no table with the columns targets, must not reach");

  // The Tests section: from its heading to the next heading of the same level.
  bool inTests = false;
  const std::regex testFolder(R"(tests/[A-Za-z0-9_./-]+)");
  for (const std::string& line : lines) {
    // Only "## " opens or closes the section; a "### " heading does not match and stays inside it.
    if (line.rfind("## ", 0) == 0) inTests = line == "## Tests";
    if (!inTests) continue;
    for (const std::string& span : CodeSpans(line)) {
      if (std::regex_match(span, testFolder)) design.testFolders.insert(WithoutSlash(span));
    }
  }
  if (design.testFolders.empty()) design.problems.push_back("no ## Tests section naming tests/...");
  return design;
}

}  // namespace corvel::layout
