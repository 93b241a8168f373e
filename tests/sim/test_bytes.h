// Hex literals for frames in tests: Hex("AA 55 02 D2 01 D5").
#pragma once

#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

namespace corvel::sim::test {

inline std::vector<std::uint8_t> Hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::istringstream in{std::string(text)};
  unsigned value = 0;
  while (in >> std::hex >> value) out.push_back(static_cast<std::uint8_t>(value));
  return out;
}

}  // namespace corvel::sim::test
