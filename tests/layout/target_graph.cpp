/*
 * Turns a text table of build targets into a map and answers questions about what a target links.
 * ReadTargetGraph cuts each line at tabs, its fourth field at the semicolons of a CMake list, and
 * passes each item through PlainLink, so that links are stored as bare names. IsOurs and Reached
 * look those names up as keys of the same map, so a link and a target meet only when their names
 * match exactly.
 */
#include "tests/layout/target_graph.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace corvel::layout {
namespace {

// An empty field in the middle is kept, an empty one at the end is not: "a\tb\tc\t" gives three
// parts, so a target without links may come out with three fields.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Splits a CMake list at the semicolons outside generator expressions.
std::vector<std::string> CMakeList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "$<") == 0) ++depth;
    // The check on depth keeps a '>' outside an expression from taking the count below zero, after
    // which no semicolon would split the list until it came back to zero.
    if (text[i] == '>' && depth > 0) --depth;
    if (text[i] == ';' && depth == 0) {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += text[i];
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

}  // namespace

std::string PlainLink(const std::string& link) {
  if (link.empty() || link[0] == '-') return {};
  if (link.rfind("$<", 0) == 0) {
    if (link.back() != '>') return {};
    // Three characters go: the leading "$<" and the closing '>'.
    const std::string body = link.substr(2, link.size() - 3);
    if (body.rfind("$<", 0) == 0) {
      // $<$<CONDITION>:X>: X, whatever the condition.
      int depth = 0;
      for (std::size_t i = 0; i < body.size(); ++i) {
        if (body.compare(i, 2, "$<") == 0) ++depth;
        // Finds the '>' that closes the condition, not one nested inside it. For
        // "$<CONFIG:Debug>:foo" that is index 14; index 15 is the colon, and "foo" starts at 16.
        if (body[i] == '>' && --depth == 0) {
          return i + 1 < body.size() && body[i + 1] == ':' ? PlainLink(body.substr(i + 2)) : "";
        }
      }
      return {};
    }
    const std::size_t colon = body.find(':');
    if (colon == std::string::npos) return {};
    const std::string expression = body.substr(0, colon);
    if (expression != "LINK_ONLY" && expression != "TARGET_NAME_IF_EXISTS") return {};
    return PlainLink(body.substr(colon + 1));
  }
  if (link.find('/') != std::string::npos) {
    std::string name = std::filesystem::path(link).filename().string();
    if (name.rfind("lib", 0) == 0) name = name.substr(3);
    return name.substr(0, name.find('.'));
  }
  return link;
}

bool TargetGraph::IsOurs(const std::string& name) const {
  const auto it = targets.find(name);
  return it != targets.end() && it->second.folder != "<imported>";
}

std::set<std::string> TargetGraph::Reached(const std::string& name) const {
  std::set<std::string> reached;
  std::vector<std::string> pending{name};
  while (!pending.empty()) {
    const std::string next = pending.back();
    pending.pop_back();
    const auto it = targets.find(next);
    // A library that is no target still counts as reached, but has no links to follow.
    if (it == targets.end()) continue;
    for (const std::string& link : it->second.links) {
      // A name is queued only the first time it is seen, so targets that link each other in a
      // circle still end the loop. The starting name is in the result only if something leads back
      // to it.
      if (reached.insert(link).second) pending.push_back(link);
    }
  }
  return reached;
}

TargetGraph ReadTargetGraph(const std::filesystem::path& file) {
  TargetGraph graph;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() < 3) continue;
    Target target{fields[0], fields[1], fields[2], {}};
    if (fields.size() > 3) {
      for (const std::string& link : CMakeList(fields[3])) {
        std::string plain = PlainLink(link);
        if (plain == "Qt::Core") plain = "Qt6::Core";  // Qt's versionless alias
        // $<LINK_ONLY:X> beside X: a PRIVATE link of a static library, kept once.
        if (!plain.empty() && std::find(target.links.begin(), target.links.end(), plain) ==
                                  target.links.end()) {
          target.links.push_back(plain);
        }
      }
    }
    graph.targets[target.name] = target;
  }
  return graph;
}

}  // namespace corvel::layout
