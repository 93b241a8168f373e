#include "protocol/frame_hex.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "protocol/commands.h"
#include "protocol/secrets.h"

namespace corvel {
namespace {

// Positions of secret bytes in a command frame (payload starts at 4). The sum is counted too:
// with a known user name it would narrow a guess of the password.
std::vector<bool> SecretMask(std::span<const std::uint8_t> bytes) {
  std::vector<bool> mask(bytes.size(), false);
  if (bytes.size() < 5 || bytes[0] != COMMAND_START_1 || bytes[1] != COMMAND_START_2) return mask;
  const std::size_t end =
      std::min(bytes.size(), std::size_t{bytes[LENGTH_AT]} + 4);  // one past the sum
  const Secret* secret = SecretCarriedBy(bytes[CODE_AT]);
  std::size_t from = end;
  if (secret != nullptr && secret->part == SecretPart::WholePayload) {
    from = PAYLOAD_AT;
  } else if (secret != nullptr && secret->part == SecretPart::SecondCountedText) {
    // count, text, count, secret: the secret starts after the second count byte
    const std::size_t secondCount = PAYLOAD_AT + 1 + std::size_t{bytes[PAYLOAD_AT]};
    from = std::min(end, secondCount + 1);
    if (secondCount >= end) from = PAYLOAD_AT;  // malformed: hide it all rather than guess
  }
  for (std::size_t i = from; i < end; ++i) mask[i] = true;
  if (from < end) mask[end - 1] = true;
  return mask;
}

}  // namespace

std::string FrameHex(std::span<const std::uint8_t> bytes, bool showSecrets) {
  const auto mask = showSecrets ? std::vector<bool>(bytes.size(), false) : SecretMask(bytes);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ' ';
    if (mask[i]) {
      out += "**";
      continue;
    }
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    out += hex;
  }
  return out;
}

}  // namespace corvel
