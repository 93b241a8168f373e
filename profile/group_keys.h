// What a group's row reads and writes its keys through. The reader holds the keys the file gave
// (each value already checked to be text its rule may read) and the file's refusals; the writer
// collects keys and values as a file holds them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profile/key_refusals.h"
#include "profile/settings_groups.h"

namespace corvel {

// The keys of [tracker] that a file gives, and the values that may be read by their rule.
struct TrackerKeys {
  std::set<std::string_view> present;
  std::map<std::string_view, std::string_view> usable;
};

class GroupReader {
 public:
  GroupReader(const SettingsGroupRow& row, const TrackerKeys& keys, KeyRefusals& refusals)
      : row(row), keys(keys), refusals(refusals) {}

  // The value of the row's key `index` (0 or 1) read by `read`, or nullopt when the key is
  // absent, unusable or refused by its rule, whose words are `rule`.
  template <typename Read>
  auto Take(std::size_t index, Read read, std::string_view rule)
      -> decltype(read(std::string_view{})) {
    const std::string_view key = row.keys[index].name;
    const auto it = keys.usable.find(key);
    if (it == keys.usable.end()) return std::nullopt;
    auto value = read(it->second);
    if (!value) refusals.Value(key, it->second, rule);
    return value;
  }

  // A rule over both keys of the pair together, broken.
  void RefusePair(std::string_view rule);

 private:
  const SettingsGroupRow& row;
  const TrackerKeys& keys;
  KeyRefusals& refusals;
};

using KeyValues = std::vector<std::pair<std::string, std::string>>;

class GroupWriter {
 public:
  GroupWriter(const SettingsGroupRow& row, KeyValues& out) : row(row), out(out) {}

  // The row's key `index` (0 or 1) with its value.
  void Put(std::size_t index, std::string value) {
    out.emplace_back(std::string(row.keys[index].name), std::move(value));
  }

 private:
  const SettingsGroupRow& row;
  KeyValues& out;
};

}  // namespace corvel
