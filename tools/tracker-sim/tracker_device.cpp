/*
 * Turns bytes from the line into tracker replies. Feed lets the assembler cut them into items,
 * records them, applies a frame to the settings and then has Answer deal with the reply. Answer
 * takes the correct frame from ReplyTo, asks the fault plan what to do with it, and ApplyFault
 * turns it into timed chunks. The hang-up flag ties these together: Answer sets it, Feed ignores
 * input while it is set, and ResumeAfterHangUp clears it.
 */
#include "tools/tracker-sim/tracker_device.h"

#include <algorithm>

#include "protocol/commands.h"
#include "text/number_text.h"

namespace corvel::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool IsEchoCode(std::uint8_t code) {
  return code == CMD_DEVICE_ID || code == CMD_SERVER_ADDR || code == CMD_DATA_INTERVAL;
}

Bytes Reply(std::uint8_t code, std::span<const std::uint8_t> payload) {
  const auto frame = BuildFrame(REPLY_START_1, REPLY_START_2, code, payload);
  if (!frame) return {};
  const auto view = frame->View();
  return {view.begin(), view.end()};
}

// The command in the table after `code`, so a wrong reply is still a code the tool knows.
std::uint8_t OtherCode(std::uint8_t code) {
  const auto it = std::find_if(COMMAND_CODES.begin(), COMMAND_CODES.end(),
                               [code](const CommandInfo& c) { return c.code == code; });
  // An unknown code and the last entry both give the first entry, so it + 1 is never read past the
  // table.
  if (it == COMMAND_CODES.end() || it + 1 == COMMAND_CODES.end()) return COMMAND_CODES[0].code;
  return (it + 1)->code;
}

Bytes WrongEcho(const Bytes& reply) {
  const std::uint8_t code = reply[CODE_AT];
  // The length byte counts one byte besides the payload: a read-info reply with 1 + 15 payload
  // bytes carries 17 here.
  const std::size_t payloadLength = reply[LENGTH_AT] - 1u;
  Bytes payload(reply.begin() + 4, reply.begin() + 4 + payloadLength);
  if (IsEchoCode(code) && !payload.empty()) {
    // Still a plausible value (a digit stays a digit), only not the one sent.
    payload.back() = static_cast<std::uint8_t>(payload.back() ^ 0x01);
    return Reply(code, payload);
  }
  return Reply(OtherCode(code), payload);
}

}  // namespace

bool TrackerDevice::SetImei(std::string_view digits) {
  if (!IsDigits(digits, IMEI_LENGTH)) return false;
  imei = digits;
  return true;
}

// The reply count is kept, so the next reply goes past hangUpAfter and the line does not drop
// again.
void TrackerDevice::ResumeAfterHangUp() {
  hungUp = false;
  assembler.Reset();
}

Bytes TrackerDevice::ReplyTo(const FoundFrame& command) const {
  const auto code = command.code;
  // The echo comes from the command, not from the settings, so a payload that ApplyCommand refused
  // is still echoed.
  if (IsEchoCode(code)) return Reply(code, command.Payload());
  if (code == CMD_READ_INFO) {
    Bytes payload{INFO_IMEI};
    payload.insert(payload.end(), imei.begin(), imei.end());
    return Reply(code, payload);
  }
  if (!CommandName(code).empty()) return Reply(code, {});
  return {};
}

std::vector<Chunk> TrackerDevice::ApplyFault(Fault fault, Bytes reply) const {
  switch (fault) {
    case Fault::None:
      return {{std::move(reply), {}}};
    case Fault::Silence:
      return {};
    case Fault::Noise: {
      Bytes bytes(std::begin(NOISE_BYTES), std::end(NOISE_BYTES));
      bytes.insert(bytes.end(), reply.begin(), reply.end());
      return {{std::move(bytes), {}}};
    }
    case Fault::BadChecksum:
      // Needs a reply that is not empty, which Answer ensures. Adding 1 always changes the byte;
      // 255 wraps to 0.
      reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
      return {{std::move(reply), {}}};
    case Fault::WrongEcho:
      return {{WrongEcho(reply), {}}};
    case Fault::Split: {
      // An odd size puts the extra byte in the second chunk: 7 bytes go out as 3, then 4 after
      // splitGap.
      const auto half = reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2);
      return {{Bytes(reply.begin(), half), {}}, {Bytes(half, reply.end()), splitGap}};
    }
    case Fault::Delay:
      return {{std::move(reply), faultDelay}};
  }
  return {};
}

void TrackerDevice::Answer(const FoundFrame& command, Response& out) {
  Bytes reply = ReplyTo(command);
  if (reply.empty()) return;  // a code a tracker does not know gets no answer

  const Fault fault = faults.Next();
  FrameRecord record;
  record.direction = Direction::FromDevice;
  record.code = command.code;
  record.fault = fault;
  record.intended = reply;
  auto chunks = ApplyFault(fault, std::move(reply));
  for (const auto& chunk : chunks) {
    record.bytes.insert(record.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  records.push_back(std::move(record));
  out.chunks.insert(out.chunks.end(), std::make_move_iterator(chunks.begin()),
                    std::make_move_iterator(chunks.end()));

  // Silenced replies count too, so a hang-up can follow a reply that has no chunks.
  ++replies;
  if (hangUpAfter != 0 && replies == hangUpAfter) {
    hungUp = true;
    out.hangUp = true;
    out.hangUpDelay = hangUpGap;
  }
}

Response TrackerDevice::Feed(std::span<const std::uint8_t> bytes) {
  Response out;
  if (hungUp) return out;
  for (auto& item : assembler.Push(bytes)) {
    if (hungUp) break;  // what followed the hang-up never reached a live line
    FrameRecord record;
    record.bytes = item.bytes;
    record.code = item.dropped ? std::uint8_t{0} : item.frame.code;
    record.dropped = item.dropped;
    records.push_back(std::move(record));
    if (item.dropped) continue;
    // Compared frame by frame: repeating a stored value does not set the flag, and a later frame
    // that restores the old value does not clear it.
    const TrackerSettings before = settings;
    ApplyCommand(settings, item.frame.code, item.frame.Payload());
    if (settings != before) out.settingsChanged = true;
    Answer(item.frame, out);
  }
  return out;
}

}  // namespace corvel::sim
