// The build's targets and what each links, as cmake/TargetGraph.cmake wrote them at configure
// time, with the links made plain: a generator expression's target, a library file's name.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvel::layout {

struct Target {
  std::string name;
  std::string type;    // STATIC_LIBRARY, EXECUTABLE, ..., IMPORTED
  std::string folder;  // relative to the root; "<imported>" for a library from outside
  std::vector<std::string> links;
};

struct TargetGraph {
  std::map<std::string, Target> targets;

  bool IsOurs(const std::string& name) const;
  // Every target and library `name` links, directly or through another.
  std::set<std::string> Reached(const std::string& name) const;
};

TargetGraph ReadTargetGraph(const std::filesystem::path& file);

// "$<LINK_ONLY:Qt6::Core>" -> "Qt6::Core", "/usr/lib/x86_64-linux-gnu/libzint.so" -> "zint",
// a linker flag or an expression without a target -> "".
std::string PlainLink(const std::string& link);

}  // namespace corvel::layout
