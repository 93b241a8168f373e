// Hex literals for frames in tests, Hex("AA 55 02 D2 01 D5"), and the frames they share.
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

// Frames the tests send and expect, written out by hand.
inline const std::vector<std::uint8_t> DEVICE_ID =
    Hex("AA 55 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A");
inline const std::vector<std::uint8_t> DEVICE_ID_REPLY =
    Hex("55 AA 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A");
inline const std::vector<std::uint8_t> PROTOCOL = Hex("AA 55 02 D2 01 D5");
inline const std::vector<std::uint8_t> PROTOCOL_REPLY = Hex("55 AA 01 D2 D3");

}  // namespace corvel::sim::test
