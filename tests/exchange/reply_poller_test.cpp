// The poll engine on its own, with a host that records what it is asked to do: no window needed.
#include "exchange/reply_poller.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace corvel {
namespace {

// Writes, log lines, refreshes and batch stops go into one list, so a test can check their order
// against each other. Reads are not recorded.
class RecordingHost : public ExchangeHost {
 public:
  void WritePort(std::span<const std::uint8_t> bytes) override {
    calls.push_back("write " + std::to_string(bytes.size()));
  }
  // Hands out at most out.size() bytes and removes them from the queue; the rest waits for the
  // next read, and an empty queue gives 0.
  std::size_t ReadPort(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min(out.size(), input.size());
    std::copy_n(input.begin(), n, out.begin());
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  bool PortOpen() const override { return true; }
  void AppendLog(std::string line) override { calls.push_back("log " + line); }
  void Refresh() override { calls.push_back("refresh"); }
  bool BatchRunning() const override { return batchRunning; }
  void StopBatch() override {
    calls.push_back("stop batch");
    // Cleared here so that BatchRunning answers false from the stop on, as a real host would.
    batchRunning = false;
  }
  EchoValues Echo() const override { return {"80571924603", {10, 0, 0, 1}, 9903, 60, 0}; }

  std::vector<std::string> calls;
  std::deque<std::uint8_t> input;
  bool batchRunning = false;
};

// The frame is local, so its bytes are copied into the returned vector. The code and payload must
// be ones BuildFrame accepts, because its result is used unchecked.
std::vector<std::uint8_t> ReplyBytes(std::uint8_t code, std::vector<std::uint8_t> payload = {}) {
  const auto frame = BuildFrame(REPLY_START_1, REPLY_START_2, code, payload);
  return {frame->View().begin(), frame->View().end()};
}

TEST(ReplyPoller, RefreshesBeforeAndAfterTheLinesThatAskForIt) {
  const std::vector<std::tuple<std::uint8_t, std::vector<std::string>>> cases = {
      {CMD_APN, {"refresh", "log Set GPRS APN OK.", "refresh"}},
      {CMD_TIME_ZONE, {"refresh", "log Set Time Zone OK.", "refresh"}},
      {CMD_DEVICE_PASSWORD, {"log Set Device Password OK."}},
  };
  for (const auto& [code, expected] : cases) {
    // A new host and poller for each code keep the calls and exchange state of one case out of the
    // next.
    RecordingHost host;
    ReplyPoller poller(host);
    poller.BeginExchange(*BuildCommandFrame(code, {}), code);
    const auto reply = ReplyBytes(code);
    host.input.assign(reply.begin(), reply.end());
    poller.PollReply();
    // No "write" entry is expected: BeginExchange leaves sending the first frame to its caller.
    EXPECT_EQ(host.calls, expected) << int{code};
    EXPECT_FALSE(poller.Pending().awaitingReply);
  }
}

TEST(ReplyPoller, GivesUpAfterTwoHundredTicksAndStopsTheBatch) {
  RecordingHost host;
  host.batchRunning = true;
  ReplyPoller poller(host);
  poller.BeginExchange(*EncodeReadInfo(), CMD_READ_INFO);
  for (int tick = 0; tick < 200; ++tick) poller.PollReply();
  // One retransmission on every sixth tick gives 200 / 6 = 33, rounded down, and nothing else has
  // been called by tick 200.
  EXPECT_EQ(host.calls.size(), 33u);  // the retransmissions
  poller.PollReply();
  // Tick 201 adds exactly these calls, and the order counts: the window is refreshed before the
  // failure is logged, and the batch is stopped last.
  EXPECT_EQ(std::vector<std::string>(host.calls.end() - 3, host.calls.end()),
            (std::vector<std::string>{"refresh", "log Operation Fail!", "stop batch"}));
  EXPECT_EQ(poller.Pending().pendingCommand, CMD_READ_INFO);
}

TEST(ReplyPoller, EchoesAreComparedWithTheHostsValues) {
  RecordingHost host;
  ReplyPoller poller(host);
  poller.BeginExchange(*EncodeDataInterval(60, 0), CMD_DATA_INTERVAL);
  // The interval 0x003C (60) agrees with Echo(), but the start time is 1 instead of 0. One
  // differing value is enough to ignore the reply and leave the exchange open for the right one.
  auto wrong = ReplyBytes(CMD_DATA_INTERVAL, {0x00, 0x3C, 0x00, 0x01});
  host.input.assign(wrong.begin(), wrong.end());
  poller.PollReply();
  EXPECT_TRUE(host.calls.empty());
  auto right = ReplyBytes(CMD_DATA_INTERVAL, {0x00, 0x3C, 0x00, 0x00});
  host.input.assign(right.begin(), right.end());
  poller.PollReply();
  EXPECT_EQ(host.calls, std::vector<std::string>{"log Set data interval Success."});
}

}  // namespace
}  // namespace corvel
