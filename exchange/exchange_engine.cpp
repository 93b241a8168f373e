#include "exchange/exchange_engine.h"

#include <algorithm>
#include <array>
#include <string>

namespace corvel {
namespace {

bool EchoMatches(const ReplyFrame& reply, std::span<const std::uint8_t> expected) {
  const auto payload = std::span<const std::uint8_t>(reply.payloadBytes);
  return std::equal(expected.begin(), expected.end(), payload.begin());
}

std::array<std::uint8_t, 2> Word(std::uint32_t v) {
  return {HighByte(v), LowByte(v)};
}

// The replies whose code alone confirms their command.
struct CodeOnlyReply {
  std::uint8_t code;
  std::string_view line;
  bool refreshAround;
};
constexpr std::array<CodeOnlyReply, 8> CODE_ONLY = {{
    {CMD_APN, "Set GPRS APN OK.", true},
    {CMD_GPRS_LOGIN, "Set GPRS User Name and Password OK.", true},
    {CMD_AUTH_NUMBER, "Set Auth Number OK.", true},
    {CMD_PROTOCOL, "Set Protocol OK.", true},
    {CMD_TIME_ZONE, "Set Time Zone OK.", true},
    {CMD_DEVICE_PASSWORD, "Set Device Password OK.", false},
    {CMD_DNS, "Set Server DNS and PORT OK.", true},
    {CMD_MONITOR_MODE, "Set Monitor Mode OK.", true},
}};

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

}  // namespace

void ExchangeEngine::Begin(const CommandFrame& frame, std::uint8_t code) {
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

  switch (reply.code) {
    case CMD_DEVICE_ID:
      if (awaited == CMD_DEVICE_ID && DeviceIdEchoed(reply, echo.Echo().deviceId)) {
        End({CMD_DEVICE_ID, "Write Device ID Success.", false});
      }
      return;
    case CMD_SERVER_ADDR:
      if (awaited == CMD_SERVER_ADDR && ServerAddressEchoed(reply, echo.Echo())) {
        End({CMD_SERVER_ADDR, "Write IP Addr And PORT Success.", false});
      }
      return;
    case CMD_DATA_INTERVAL:
      if (awaited == CMD_DATA_INTERVAL && DataIntervalEchoed(reply, echo.Echo())) {
        End({CMD_DATA_INTERVAL, "Set data interval Success.", false});
      }
      return;
    case CMD_READ_INFO: {
      const bool ends = awaited == CMD_READ_INFO;
      if (ends) {
        state.code = 0;
        state.phase = ExchangePhase::Idle;
      }
      if (reply.payloadBytes[0] == INFO_IMEI) {
        // A short read leaves zeros in place of missing bytes; the text ends at the first one.
        std::string imei;
        for (std::size_t i = 1; i <= IMEI_LENGTH && reply.payloadBytes[i] != 0; ++i) {
          imei.push_back(static_cast<char>(reply.payloadBytes[i]));
        }
        outcomes.ImeiReported(imei);
      }
      if (ends) outcomes.Answered({CMD_READ_INFO, {}, false});
      return;
    }
    default:
      break;
  }

  const auto row = std::find_if(CODE_ONLY.begin(), CODE_ONLY.end(),
                                [&](const CodeOnlyReply& r) { return r.code == reply.code; });
  if (row == CODE_ONLY.end() || awaited != row->code) return;
  End({row->code, row->line, row->refreshAround});
}

}  // namespace corvel
