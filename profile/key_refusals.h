// The refusals of one profile file, worded alike: "[section] key = "value": rule", the value
// left out for password keys and for keys that are not known (a misspelt password key is still
// a password).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profile/refusal_list.h"

namespace corvel {

class KeyRefusals {
 public:
  KeyRefusals(std::string_view fileName, std::vector<std::string>& lines) : list(fileName, lines) {}

  // [tracker] key = "value": rule
  void Value(std::string_view key, std::string_view value, std::string_view rule);
  // [tracker] key: rule
  void Key(std::string_view key, std::string_view rule);
  // [section] key: rule
  void InSection(std::string_view section, std::string_view key, std::string_view rule);
  // Says how many refusals were left out.
  void Finish() { list.Finish(); }

 private:
  void Add(const std::string& text) { list.Add(text); }

  RefusalList list;
};

}  // namespace corvel
