// Frames as hex for people to read: "AA 55 02 D2 01 D5". Password bytes of the GPRS login and
// device password commands, and those frames' sums, print as "**" unless showSecrets: a log or a
// trace must not carry them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace corvel {

// Hex of the bytes, masking secrets when they form a command frame that carries any.
std::string FrameHex(std::span<const std::uint8_t> bytes, bool showSecrets = false);

}  // namespace corvel
