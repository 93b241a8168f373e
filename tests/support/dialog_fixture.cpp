#include "tests/support/dialog_fixture.h"

#include "protocol/commands.h"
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

void DialogFixture::AnswerLikeATracker() {
  port.onWrite = [this](const Bytes& written) {
    const auto command = FindCommandFrame(written);
    if (!command) return;
    const Bytes payload(command->Payload().begin(), command->Payload().end());
    switch (command->code) {
      case CMD_DEVICE_ID:
      case CMD_SERVER_ADDR:
      case CMD_DATA_INTERVAL:
        port.QueueInput(Reply(command->code, payload));
        break;
      case CMD_READ_INFO: {
        Bytes imei{INFO_IMEI};
        const Bytes digits = TextBytes("356938035643809");
        imei.insert(imei.end(), digits.begin(), digits.end());
        port.QueueInput(Reply(CMD_READ_INFO, imei));
        break;
      }
      default:
        port.QueueInput(Reply(command->code));
    }
  };
}

}  // namespace corvel::testing
