#include "exchange/reply_poller.h"

#include <algorithm>
#include <array>

namespace corvel {
namespace {

// Clears a flag when the scope ends, however it ends.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

bool EchoMatches(const ReplyFrame& reply, std::span<const std::uint8_t> expected) {
  const auto payload = std::span<const std::uint8_t>(reply.payloadBytes);
  return std::equal(expected.begin(), expected.end(), payload.begin());
}

std::array<std::uint8_t, 2> Word(std::uint32_t v) {
  return {HighByte(v), LowByte(v)};
}

}  // namespace

void ReplyPoller::BeginExchange(const CommandFrame& frame, std::uint8_t code) {
  pending_.awaitingReply = true;
  pending_.pollTicks = 0;
  pending_.lastFrame = frame.bytes;
  pending_.lastFrameLength = frame.length;
  pending_.pendingCommand = code;
}

void ReplyPoller::PollReply() {
  if (tickRunning_) return;
  FlagGuard running(tickRunning_);
  RunTick();
}

void ReplyPoller::RunTick() {
  if (!pending_.awaitingReply) return;
  ++pending_.pollTicks;

  if (pending_.pollTicks % RETRANSMIT_TICKS == 0) {
    // A copy: a message box inside the write may let a new command replace the exchange.
    const auto frame = pending_.lastFrame;
    host_.WritePort(std::span<const std::uint8_t>(frame.data(), pending_.lastFrameLength));
  }

  if (pending_.pollTicks > TIMEOUT_TICKS) {
    host_.Refresh();
    host_.AppendLog("Operation Fail!");
    if (host_.BatchRunning()) host_.StopBatch();
    pending_.awaitingReply = false;
    return;
  }

  if (!host_.PortOpen()) return;

  std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> receiveArea{};
  const std::size_t count = host_.ReadPort(receiveArea);
  if (count == 0) return;

  const auto reply = FindReplyFrame(std::span<const std::uint8_t>(receiveArea.data(), count));
  if (reply) Dispatch(*reply);
}

void ReplyPoller::Clear() {
  pending_.pendingCommand = 0;
  pending_.awaitingReply = false;
}

void ReplyPoller::AppendRefreshed(std::string line) {
  host_.Refresh();
  host_.AppendLog(std::move(line));
  host_.Refresh();
}

void ReplyPoller::Dispatch(const ReplyFrame& reply) {
  const std::uint8_t pending = pending_.pendingCommand;
  const EchoValues echo = host_.Echo();

  switch (reply.code) {
    case CMD_DEVICE_ID: {
      std::array<std::uint8_t, DEVICE_ID_LENGTH> expected{};
      // Shorter IDs compare as a mismatch: the reply always carries eleven bytes.
      const bool fullLength = echo.deviceId.size() == DEVICE_ID_LENGTH;
      std::copy_n(echo.deviceId.begin(), std::min(echo.deviceId.size(), DEVICE_ID_LENGTH),
                  expected.begin());
      if (fullLength && EchoMatches(reply, expected) && pending == CMD_DEVICE_ID) {
        host_.AppendLog("Write Device ID Success.");
        Clear();
      }
      return;
    }
    case CMD_SERVER_ADDR: {
      const auto port = Word(echo.serverPort);
      const std::array<std::uint8_t, 6> expected = {
          echo.serverIp[0], echo.serverIp[1], echo.serverIp[2], echo.serverIp[3], port[0], port[1]};
      if (EchoMatches(reply, expected) && pending == CMD_SERVER_ADDR) {
        host_.AppendLog("Write IP Addr And PORT Success.");
        Clear();
      }
      return;
    }
    case CMD_DATA_INTERVAL: {
      const auto interval = Word(echo.dataInterval);
      const auto start = Word(echo.startTime);
      const std::array<std::uint8_t, 4> expected = {interval[0], interval[1], start[0], start[1]};
      if (EchoMatches(reply, expected) && pending == CMD_DATA_INTERVAL) {
        host_.AppendLog("Set data interval Success.");
        Clear();
      }
      return;
    }
    case CMD_READ_INFO:
      if (pending == CMD_READ_INFO) Clear();
      if (reply.payloadBytes[0] == INFO_IMEI) {
        // A short read leaves zeros in place of missing bytes; the text ends at the first one.
        std::string imei;
        for (std::size_t i = 1; i <= IMEI_LENGTH && reply.payloadBytes[i] != 0; ++i) {
          imei.push_back(static_cast<char>(reply.payloadBytes[i]));
        }
        host_.AppendLog("IMEI:" + imei);
      }
      return;
    default:
      break;
  }

  struct CodeOnlyReply {
    std::uint8_t code;
    std::string_view line;
    bool refresh;
  };
  static constexpr std::array<CodeOnlyReply, 8> CODE_ONLY = {{
      {CMD_APN, "Set GPRS APN OK.", true},
      {CMD_GPRS_LOGIN, "Set GPRS User Name and Password OK.", true},
      {CMD_AUTH_NUMBER, "Set Auth Number OK.", true},
      {CMD_PROTOCOL, "Set Protocol OK.", true},
      {CMD_TIME_ZONE, "Set Time Zone OK.", true},
      {CMD_DEVICE_PASSWORD, "Set Device Password OK.", false},
      {CMD_DNS, "Set Server DNS and PORT OK.", true},
      {CMD_MONITOR_MODE, "Set Monitor Mode OK.", true},
  }};
  const auto row = std::find_if(CODE_ONLY.begin(), CODE_ONLY.end(),
                                [&](const CodeOnlyReply& r) { return r.code == reply.code; });
  if (row == CODE_ONLY.end() || pending != row->code) return;
  if (row->refresh) {
    AppendRefreshed(std::string(row->line));
  } else {
    host_.AppendLog(std::string(row->line));
  }
  Clear();
}

}  // namespace corvel
