// The engine driven with no poll ticks at all: bytes arrive, deadlines pass on a virtual clock.
#include "exchange/event_driver.h"

#include <gtest/gtest.h>

#include "tests/exchange/engine_fakes.h"
#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;
using Instant = ExchangeEventDriver::Instant;

struct Driven {
  RecordingLine line;
  RecordingOutcomes outcomes;
  FixedEcho echo;
  ExchangeEngine engine{line, outcomes, echo};
  ExchangeEventDriver driver{engine, line};
};

const Bytes DEVICE_ID_ECHO = ReplyBytes(CMD_DEVICE_ID, TextBytes("80571924603"));

TEST(ExchangeEventDriver, AReplyIsTakenTheMomentItsLastPieceArrives) {
  Driven d;
  d.driver.Send(*EncodeDeviceId("80571924603"), 0ms);
  ASSERT_EQ(d.line.writes.size(), 1u);
  // In pieces of seven bytes, as a USB adapter hands them over.
  const std::span<const std::uint8_t> reply(DEVICE_ID_ECHO);
  for (std::size_t at = 0; at < reply.size(); at += 7) {
    EXPECT_TRUE(d.outcomes.calls.empty()) << "answered before byte " << at;
    const auto piece = reply.subspan(at, std::min<std::size_t>(7, reply.size() - at));
    d.line.Queue(Bytes(piece.begin(), piece.end()));
    d.driver.BytesArrived();
  }
  EXPECT_EQ(d.outcomes.calls, std::vector<std::string>{"Write Device ID Success."});
  EXPECT_FALSE(d.engine.Awaiting());
  EXPECT_EQ(d.driver.NextDeadline(), std::nullopt);
  EXPECT_EQ(d.line.writes.size(), 1u);  // no retransmission was needed
}

TEST(ExchangeEventDriver, SilenceRetransmitsEvery600msAndGivesUpAt20s) {
  Driven d;
  const CommandFrame frame = *EncodeProtocol(true);
  d.driver.Send(frame, 1000ms);
  EXPECT_EQ(d.driver.NextDeadline(), Instant{1600ms});
  d.driver.TimeReached(1599ms);
  EXPECT_EQ(d.line.writes.size(), 1u);
  d.driver.TimeReached(1600ms);
  ASSERT_EQ(d.line.writes.size(), 2u);
  EXPECT_EQ(d.line.writes[1], FrameBytes(frame));
  EXPECT_EQ(d.driver.NextDeadline(), Instant{2200ms});

  // Following the deadlines one by one, as a single-shot timer would.
  while (auto due = d.driver.NextDeadline()) {
    if (*due >= Instant{21000ms}) break;
    d.driver.TimeReached(*due);
  }
  EXPECT_EQ(d.line.writes.size(), 34u);  // the first write and 33 retransmissions
  EXPECT_TRUE(d.outcomes.calls.empty());
  EXPECT_EQ(d.driver.NextDeadline(), Instant{21000ms});
  d.driver.TimeReached(21000ms);
  EXPECT_EQ(d.outcomes.calls, std::vector<std::string>{"Operation Fail!"});
  EXPECT_EQ(d.driver.NextDeadline(), std::nullopt);
  EXPECT_EQ(d.engine.AwaitedCode(), CMD_PROTOCOL);
}

TEST(ExchangeEventDriver, ALateTimerCatchesUpWithoutRepeatingRetransmissions) {
  Driven d;
  d.driver.Send(*EncodeProtocol(true), 0ms);
  d.driver.TimeReached(1900ms);  // three retransmissions were due: 600, 1200, 1800
  EXPECT_EQ(d.line.writes.size(), 4u);
  EXPECT_EQ(d.driver.NextDeadline(), Instant{2400ms});
}

TEST(ExchangeEventDriver, BytesThatCameBeforeTheCommandAreNotItsReply) {
  Driven d;
  d.line.Queue(ReplyBytes(CMD_PROTOCOL));
  d.driver.Send(*EncodeProtocol(true), 0ms);
  d.driver.BytesArrived();
  EXPECT_TRUE(d.engine.Awaiting());
  EXPECT_TRUE(d.outcomes.calls.empty());
}

TEST(ExchangeEventDriver, TheNextCommandSentFromAnOutcomeIgnoresOlderBytes) {
  // Two answers to the same code in one read: the second must not answer the next command.
  Driven d;
  int sent = 0;
  d.outcomes.onAnswered = [&](const Answer&) {
    if (++sent == 1) d.driver.Send(*EncodeAuthNumber(1, "2"), 50ms);
  };
  d.driver.Send(*EncodeAuthNumber(0, "1"), 0ms);
  const Bytes answer = ReplyBytes(CMD_AUTH_NUMBER);
  d.line.Queue(answer);
  d.line.Queue(answer);
  d.driver.BytesArrived();
  EXPECT_EQ(d.outcomes.answered.size(), 1u);
  EXPECT_TRUE(d.engine.Awaiting());
  EXPECT_EQ(d.line.writes.size(), 2u);
}

// What does not count as an answer for the window does not count here either, and what does
// ends the exchange with the window's own line.
class SameRulesAsTheWindow : public DialogFixture {};

TEST_F(SameRulesAsTheWindow, EveryReplyEndsOrNotAsInTheWindow) {
  struct Case {
    const char* name;
    Bytes reply;
  };
  Bytes badSum = DEVICE_ID_ECHO;
  badSum.back() ^= 0x01;
  Bytes wrongEcho = DEVICE_ID_ECHO;
  wrongEcho[6] = '9';
  Bytes noisy = Hex({0x00, 0x13, 0xFE});
  noisy.insert(noisy.end(), DEVICE_ID_ECHO.begin(), DEVICE_ID_ECHO.end());
  const std::vector<Case> cases = {
      {"echo", DEVICE_ID_ECHO},  {"noise before", noisy},          {"bad checksum", badSum},
      {"wrong echo", wrongEcho}, {"another code", Reply(CMD_APN)},
  };
  OpenPort();
  for (const auto& c : cases) {
    Click(IDC_BTN_SET_DEVICE_ID);
    port.QueueInput(c.reply);
    PollTicks(1);
    const std::string windowLine = LastLogLine();

    Driven d;
    d.echo.values.deviceId = dialog.deviceId;
    d.driver.Send(*EncodeDeviceId(dialog.deviceId), 0ms);
    d.line.Queue(c.reply);
    d.driver.BytesArrived();
    const std::string drivenLine = d.outcomes.calls.empty() ? "" : d.outcomes.calls.back();

    EXPECT_EQ(!d.engine.Awaiting(), !dialog.Exchange().awaitingReply()) << c.name;
    if (!dialog.Exchange().awaitingReply()) {
      EXPECT_EQ(drivenLine, windowLine) << c.name;
    }
  }
}

}  // namespace
}  // namespace corvel::testing
