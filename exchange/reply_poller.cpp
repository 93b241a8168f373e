/*
 * Runs one command-and-reply exchange at a time over a host's port. BeginExchange arms the shared
 * pending record, and PollReply then advances it one tick at a time through RunTick, which hands a
 * found frame to Dispatch. Dispatch ends the exchange through Clear only when the reply's code is
 * the awaited one and, for echoing commands, the payload matches the host's current values. Any
 * other reply leaves the record armed, so retransmission goes on until a match or the time-out.
 */
#include "exchange/reply_poller.h"

#include <algorithm>
#include <array>

namespace corvel {
namespace {

// Clears a flag when the scope ends, however it ends.
class FlagGuard {
 public:
  explicit FlagGuard(bool& guarded) : flag(guarded) { flag = true; }
  ~FlagGuard() { flag = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag;
};

// Compares only as many payload bytes as expected holds and ignores the rest, so expected must not
// be longer than payloadBytes.
bool EchoMatches(const ReplyFrame& reply, std::span<const std::uint8_t> expected) {
  const auto payload = std::span<const std::uint8_t>(reply.payloadBytes);
  return std::equal(expected.begin(), expected.end(), payload.begin());
}

std::array<std::uint8_t, 2> Word(std::uint32_t v) {
  return {HighByte(v), LowByte(v)};
}

}  // namespace

// Writes nothing to the port itself. The frame is copied for retransmission, and the zeroed count
// gives a replacing command its full time.
void ReplyPoller::BeginExchange(const CommandFrame& frame, std::uint8_t code) {
  pending.awaitingReply = true;
  pending.pollTicks = 0;
  pending.lastFrame = frame.bytes;
  pending.lastFrameLength = frame.length;
  pending.pendingCommand = code;
}

void ReplyPoller::PollReply() {
  // This test must come before the guard: a nested tick that built its own guard would clear the
  // flag on leaving while the outer tick was still running.
  if (tickRunning) return;
  FlagGuard running(tickRunning);
  RunTick();
}

void ReplyPoller::RunTick() {
  if (!pending.awaitingReply) return;
  ++pending.pollTicks;

  // The count is already raised, so the first retransmission falls on tick 6, not on the first
  // tick.
  if (pending.pollTicks % RETRANSMIT_TICKS == 0) {
    // A copy: a message box inside the write may let a new command replace the exchange.
    const auto frame = pending.lastFrame;
    host.WritePort(std::span<const std::uint8_t>(frame.data(), pending.lastFrameLength));
  }

  // Tick 200 still waits and tick 201 gives up, after 33 retransmissions on ticks 6 to 198. The
  // test stands before the port check, so an exchange also times out while the port is closed.
  if (pending.pollTicks > TIMEOUT_TICKS) {
    host.Refresh();
    host.AppendLog("Operation Fail!");
    if (host.BatchRunning()) host.StopBatch();
    pending.awaitingReply = false;
    return;
  }

  if (!host.PortOpen()) return;

  std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> receiveArea{};
  const std::size_t count = host.ReadPort(receiveArea);
  if (count == 0) return;

  // Only the bytes this read returned are searched, not the zeros behind them.
  const auto reply = FindReplyFrame(std::span<const std::uint8_t>(receiveArea.data(), count));
  if (reply) Dispatch(*reply);
}

void ReplyPoller::Clear() {
  pending.pendingCommand = 0;
  pending.awaitingReply = false;
}

void ReplyPoller::AppendRefreshed(std::string line) {
  host.Refresh();
  host.AppendLog(std::move(line));
  host.Refresh();
}

void ReplyPoller::Dispatch(const ReplyFrame& reply) {
  const std::uint8_t awaited = pending.pendingCommand;
  const EchoValues echo = host.Echo();

  switch (reply.code) {
    case CMD_DEVICE_ID: {
      std::array<std::uint8_t, DEVICE_ID_LENGTH> expected{};
      // Shorter IDs compare as a mismatch: the reply always carries eleven bytes.
      const bool fullLength = echo.deviceId.size() == DEVICE_ID_LENGTH;
      // The smaller of the two lengths keeps a longer ID from running past the array; fullLength
      // then rejects it.
      std::copy_n(echo.deviceId.begin(), std::min(echo.deviceId.size(), DEVICE_ID_LENGTH),
                  expected.begin());
      if (fullLength && EchoMatches(reply, expected) && awaited == CMD_DEVICE_ID) {
        host.AppendLog("Write Device ID Success.");
        Clear();
      }
      return;
    }
    case CMD_SERVER_ADDR: {
      const auto port = Word(echo.serverPort);
      // Order matters here: the four address octets, then the port as two bytes from Word.
      const std::array<std::uint8_t, 6> expected = {
          echo.serverIp[0], echo.serverIp[1], echo.serverIp[2], echo.serverIp[3], port[0], port[1]};
      if (EchoMatches(reply, expected) && awaited == CMD_SERVER_ADDR) {
        host.AppendLog("Write IP Addr And PORT Success.");
        Clear();
      }
      return;
    }
    case CMD_DATA_INTERVAL: {
      const auto interval = Word(echo.dataInterval);
      const auto start = Word(echo.startTime);
      const std::array<std::uint8_t, 4> expected = {interval[0], interval[1], start[0], start[1]};
      if (EchoMatches(reply, expected) && awaited == CMD_DATA_INTERVAL) {
        host.AppendLog("Set data interval Success.");
        Clear();
      }
      return;
    }
    case CMD_READ_INFO:
      // An awaited reply ends the exchange whatever kind of information it carries, while an IMEI
      // is logged even when no read was awaited.
      if (awaited == CMD_READ_INFO) Clear();
      if (reply.payloadBytes[0] == INFO_IMEI) {
        // A short read leaves zeros in place of missing bytes; the text ends at the first one.
        std::string imei;
        // Byte 0 holds the kind, so the text starts at index 1 and takes at most IMEI_LENGTH
        // characters.
        for (std::size_t i = 1; i <= IMEI_LENGTH && reply.payloadBytes[i] != 0; ++i) {
          imei.push_back(static_cast<char>(reply.payloadBytes[i]));
        }
        host.AppendLog("IMEI:" + imei);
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
  // For these commands the reply's code alone confirms success; the payload is not compared.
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
  // A code outside the table, or one that is not awaited, is dropped without a log line and the
  // exchange keeps waiting.
  if (row == CODE_ONLY.end() || awaited != row->code) return;
  if (row->refresh) {
    AppendRefreshed(std::string(row->line));
  } else {
    host.AppendLog(std::string(row->line));
  }
  Clear();
}

}  // namespace corvel
