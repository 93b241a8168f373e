/*
 * Builds tracker replies with the protocol's own BuildFrame and turns text into bytes, copying
 * both into Bytes the caller owns.
 */
#include "tests/support/dialog_fixture.h"

#include "protocol/frame.h"

namespace corvel::testing {

Bytes Reply(std::uint8_t code, const Bytes& payload) {
  const auto frame = BuildFrame(REPLY_START_1, REPLY_START_2, code, payload);
  const auto view = frame->View();
  return Bytes(view.begin(), view.end());
}

Bytes TextBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace corvel::testing
