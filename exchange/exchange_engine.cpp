/*
 * Holds the one command awaiting its reply and decides what ends it. Begin stores the frame and
 * its code, Retransmit writes that stored frame again, and Offer, GiveUp or Abandon brings the
 * phase back to Idle. Offer looks up how a reply's code is to be checked: by the code alone, by
 * the echoed values as well, or as Read Info. Where an exchange ends, the state is changed before
 * the outcome is called.
 */
#include "exchange/exchange_engine.h"

#include <algorithm>
#include <array>
#include <string>

namespace corvel {
namespace {

// Compares only as many bytes as are expected and ignores the rest of the payload; `expected` must
// not be longer than the payload, as std::equal checks only the first range's end.
bool EchoMatches(const ReplyFrame& reply, std::span<const std::uint8_t> expected) {
  const auto payload = std::span<const std::uint8_t>(reply.payloadBytes);
  return std::equal(expected.begin(), expected.end(), payload.begin());
}

std::array<std::uint8_t, 2> Word(std::uint32_t v) {
  return {HighByte(v), LowByte(v)};
}

bool DeviceIdEchoed(const ReplyFrame& reply, std::string_view deviceId) {
  // Shorter IDs compare as a mismatch: the reply always carries eleven bytes.
  if (deviceId.size() != DEVICE_ID_LENGTH) return false;
  std::array<std::uint8_t, DEVICE_ID_LENGTH> expected{};
  std::copy_n(deviceId.begin(), DEVICE_ID_LENGTH, expected.begin());
  return EchoMatches(reply, expected);
}

bool ServerAddressEchoed(const ReplyFrame& reply, const EchoValues& values) {
  const auto port = Word(values.serverPort);
  const std::array<std::uint8_t, 6> expected = {values.serverIp[0],
                                                values.serverIp[1],
                                                values.serverIp[2],
                                                values.serverIp[3],
                                                port[0],
                                                port[1]};
  return EchoMatches(reply, expected);
}

bool DataIntervalEchoed(const ReplyFrame& reply, const EchoValues& values) {
  const auto interval = Word(values.dataInterval);
  const auto start = Word(values.startTime);
  const std::array<std::uint8_t, 4> expected = {interval[0], interval[1], start[0], start[1]};
  return EchoMatches(reply, expected);
}

// The echo of the values the awaited command sent, by its code.
bool Echoed(const ReplyFrame& reply, const EchoValues& values) {
  switch (reply.code) {
    case CMD_DEVICE_ID:
      return DeviceIdEchoed(reply, values.deviceId);
    case CMD_SERVER_ADDR:
      return ServerAddressEchoed(reply, values);
    case CMD_DATA_INTERVAL:
      return DataIntervalEchoed(reply, values);
    // An echo-checked command without a case here would never be confirmed and would run until it
    // is given up.
    default:
      return false;
  }
}

}  // namespace

void ExchangeEngine::Begin(const CommandFrame& frame, std::uint8_t code) {
  // The new number lets a driver notice that the exchange it was serving has been replaced during
  // a call.
  ++begun;
  state.phase = ExchangePhase::AwaitingCode;
  state.pollTicks = 0;
  state.lastFrame = frame.bytes;
  state.lastFrameLength = frame.length;
  state.code = code;
}

void ExchangeEngine::Abandon() {
  state.phase = ExchangePhase::Idle;
}

void ExchangeEngine::ForgetAwaitedCode() {
  state.code = 0;
  // Only a running exchange changes phase, so one that has ended is not set going again.
  if (state.awaitingReply()) state.phase = ExchangePhase::AwaitingNothing;
}

void ExchangeEngine::Retransmit() {
  line.Write(std::span<const std::uint8_t>(state.lastFrame.data(), state.lastFrameLength));
}

void ExchangeEngine::GiveUp() {
  state.phase = ExchangePhase::Idle;
  outcomes.GaveUp();
}

void ExchangeEngine::End(const Answer& answer) {
  state.code = 0;
  state.phase = ExchangePhase::Idle;
  outcomes.Answered(answer);
}

void ExchangeEngine::Offer(const ReplyFrame& reply) {
  if (!state.awaitingReply()) return;
  const std::uint8_t awaited = state.pendingCommand();

  const CommandInfo* command = CommandOf(reply.code);
  if (command == nullptr) return;
  switch (command->check) {
    case ReplyCheck::ReadInfo: {
      // A Read Info reply may arrive while another command is awaited: its IMEI is still reported,
      // but that command's exchange runs on.
      const bool ends = awaited == CMD_READ_INFO;
      if (ends) {
        state.code = 0;
        state.phase = ExchangePhase::Idle;
      }
      if (reply.payloadBytes[0] == INFO_IMEI) {
        // A short read leaves zeros in place of missing bytes; the text ends at the first one.
        std::string imei;
        // Byte 0 is the kind of information, so the IMEI text starts at byte 1.
        for (std::size_t i = 1; i <= IMEI_LENGTH && reply.payloadBytes[i] != 0; ++i) {
          imei.push_back(static_cast<char>(reply.payloadBytes[i]));
        }
        outcomes.ImeiReported(imei);
      }
      // Comes after ImeiReported, so the front end has the IMEI by the time it hears that the
      // exchange is answered.
      if (ends) outcomes.Answered({CMD_READ_INFO, {}, false});
      return;
    }
    case ReplyCheck::Echo:
      // The echo is asked for only once the code matches: the copy costs nothing otherwise.
      if (awaited != reply.code || !Echoed(reply, echo.Echo())) return;
      break;
    case ReplyCheck::Code:
      if (awaited != reply.code) return;
      break;
  }
  End({command->code, command->confirmedLine, command->refreshAround});
}

}  // namespace corvel
