// The engine on its own, driven by poll ticks, with a front end that records what it is asked to
// do.
#include "exchange/exchange_engine.h"

#include <gtest/gtest.h>

#include "exchange/poll_driver.h"
#include "tests/exchange/engine_fakes.h"

namespace corvel::testing {
namespace {

// The order of members matters: the engine is built from the three fakes above it, and the poll
// driver from the engine. The engine keeps looking at the fakes themselves, so a test can queue
// input or change echo values after construction.
struct Engine {
  RecordingLine line;
  RecordingOutcomes outcomes;
  FixedEcho echo;
  ExchangeEngine engine{line, outcomes, echo};
  ExchangePollDriver poll{engine, line};
};

TEST(ExchangeEngine, RefreshesAroundTheLinesThatAskForIt) {
  const std::vector<std::tuple<std::uint8_t, std::vector<std::string>>> cases = {
      {CMD_APN, {"refresh", "Set GPRS APN OK.", "refresh"}},
      {CMD_TIME_ZONE, {"refresh", "Set Time Zone OK.", "refresh"}},
      {CMD_DEVICE_PASSWORD, {"Set Device Password OK."}},
  };
  for (const auto& [code, expected] : cases) {
    Engine e;
    e.engine.Begin(*BuildCommandFrame(code, {}), code);
    e.line.Queue(ReplyBytes(code));
    e.poll.Tick();
    EXPECT_EQ(e.outcomes.calls, expected) << int{code};
    EXPECT_FALSE(e.engine.Awaiting());
    // An answer resets the code to 0, whereas a give-up keeps it, as the next test shows.
    EXPECT_EQ(e.engine.AwaitedCode(), 0);
  }
}

TEST(ExchangeEngine, GivesUpAfterTheTimeoutTicksKeepingTheCode) {
  Engine e;
  // Begin arms the wait without writing the frame, so the writes counted below are retransmissions
  // alone: 198 / 6 = 33.
  e.engine.Begin(*EncodeReadInfo(), CMD_READ_INFO);
  for (std::uint32_t tick = 0; tick < TIMEOUT_TICKS; ++tick) e.poll.Tick();
  EXPECT_EQ(e.line.writes.size(), 33u);  // ticks 6, 12, ... 198
  EXPECT_TRUE(e.outcomes.calls.empty());
  // Reaching the limit is not enough; the give-up comes on the tick after it.
  e.poll.Tick();
  EXPECT_EQ(e.outcomes.calls, std::vector<std::string>{"Operation Fail!"});
  EXPECT_FALSE(e.engine.Awaiting());
  EXPECT_EQ(e.engine.AwaitedCode(), CMD_READ_INFO);
}

TEST(ExchangeEngine, EchoesAreComparedWithTheFrontEndsValuesWhenTheReplyIsRead) {
  Engine e;
  e.engine.Begin(*EncodeDataInterval(60, 0), CMD_DATA_INTERVAL);
  // Both numbers go high byte first: 0x003C is the interval 60 and 0x0001 a start time of 1, while
  // the echo source still says 0.
  e.line.Queue(ReplyBytes(CMD_DATA_INTERVAL, {0x00, 0x3C, 0x00, 0x01}));
  e.poll.Tick();
  EXPECT_TRUE(e.outcomes.calls.empty());
  // The front end's value changed after the frame went out: the reply is held against it.
  e.echo.values.startTime = 1;
  // The same bytes now count, although the frame sent carried start time 0: the engine compares
  // with the current echo values, not with what it sent.
  e.line.Queue(ReplyBytes(CMD_DATA_INTERVAL, {0x00, 0x3C, 0x00, 0x01}));
  e.poll.Tick();
  EXPECT_EQ(e.outcomes.calls, std::vector<std::string>{"Set data interval Success."});
}

TEST(ExchangeEngine, AbandonAndForgetAreTheOnlyWaysOutBesideAReply) {
  Engine e;
  e.engine.Begin(*EncodeProtocol(true), CMD_PROTOCOL);
  // Clearing the code leaves no command for the reply to match, but the wait itself goes on until
  // Abandon ends it.
  e.engine.ForgetAwaitedCode();
  e.line.Queue(ReplyBytes(CMD_PROTOCOL));
  e.poll.Tick();
  EXPECT_TRUE(e.engine.Awaiting());  // the reply no longer counts, the exchange runs on
  EXPECT_TRUE(e.outcomes.calls.empty());
  e.engine.Abandon();
  // 300 ticks go past both the retransmission interval and the time-out, so a wait still open
  // would show up in the writes or the calls.
  for (int tick = 0; tick < 300; ++tick) e.poll.Tick();
  EXPECT_TRUE(e.line.writes.empty());  // nothing retransmitted, no give-up
  EXPECT_TRUE(e.outcomes.calls.empty());
}

TEST(ExchangeEngine, ReadInfoTellsTheImeiBeforeItsAnswer) {
  Engine e;
  e.engine.Begin(*EncodeReadInfo(), CMD_READ_INFO);
  Bytes payload{INFO_IMEI};
  for (char c : std::string_view("356938035643809"))
    payload.push_back(static_cast<std::uint8_t>(c));
  e.line.Queue(ReplyBytes(CMD_READ_INFO, payload));
  std::vector<std::string> seenAtAnswer;
  // The calls are copied at the moment of the answer, because the final list alone would not show
  // which report came first.
  e.outcomes.onAnswered = [&](const Answer&) { seenAtAnswer = e.outcomes.calls; };
  e.poll.Tick();
  EXPECT_EQ(seenAtAnswer, std::vector<std::string>{"IMEI:356938035643809"});
  EXPECT_EQ(e.outcomes.answered, std::vector<std::uint8_t>{CMD_READ_INFO});
}

}  // namespace
}  // namespace corvel::testing
