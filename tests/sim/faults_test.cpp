/*
 * Checks how a simulated tracker alters its replies under a fault plan. The plan is set through
 * Faults() before the Feed it should affect; the tests then look at the chunks Feed returns, at
 * the last entry of Records(), or at both. A table pins exact bytes and delays for single faults,
 * and the later tests cover queued and seeded random faults and the fault names.
 */
#include <gtest/gtest.h>

#include "protocol/commands.h"
#include "tests/sim/test_bytes.h"
#include "tools/tracker-sim/tracker_device.h"

namespace corvel::sim {
namespace {

using namespace std::chrono_literals;
using test::DEVICE_ID;
using test::DEVICE_ID_REPLY;
using test::Hex;
using test::PROTOCOL;
using test::PROTOCOL_REPLY;
using Bytes = std::vector<std::uint8_t>;

struct FaultCase {
  // Becomes the GoogleTest suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  Fault fault;
  const Bytes* command;
  std::vector<Chunk> expected;
};

// Test names carry the case; this keeps ctest's listing readable.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// The last byte is the low byte of the sum from the length on: 01 + D2 = D3. The bad-checksum
// cases send one more, D4 for D3 and 4B for 4A.
const FaultCase FAULT_CASES[] = {
    {"silence", Fault::Silence, &PROTOCOL, {}},
    {"noise", Fault::Noise, &PROTOCOL, {{Hex("00 13 FE 55 AA 01 D2 D3"), 0ms}}},
    {"bad_checksum", Fault::BadChecksum, &PROTOCOL, {{Hex("55 AA 01 D2 D4"), 0ms}}},
    {"bad_checksum_echo",
     Fault::BadChecksum,
     &DEVICE_ID,
     {{Hex("55 AA 0C 01 38 30 35 37 31 39 32 34 36 30 33 4B"), 0ms}}},
    // Last digit 3 becomes 2; the sum is right, so only the echo comparison can catch it.
    {"wrong_echo_changes_a_payload_byte",
     Fault::WrongEcho,
     &DEVICE_ID,
     {{Hex("55 AA 0C 01 38 30 35 37 31 39 32 34 36 30 32 49"), 0ms}}},
    // A code-only reply answers with the next command's code instead.
    {"wrong_echo_changes_the_code", Fault::WrongEcho, &PROTOCOL, {{Hex("55 AA 01 D3 D4"), 0ms}}},
    {"split",
     Fault::Split,
     &DEVICE_ID,
     {{Hex("55 AA 0C 01 38 30 35 37"), 0ms}, {Hex("31 39 32 34 36 30 33 4A"), DEFAULT_SPLIT_GAP}}},
    {"delay", Fault::Delay, &PROTOCOL, {{PROTOCOL_REPLY, 500ms}}},
};

class FaultEffect : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultEffect, ChangesTheReplyOnTheLine) {
  const auto& c = GetParam();
  TrackerDevice device;
  device.Faults().SetEvery(c.fault);
  const Response r = device.Feed(*c.command);
  ASSERT_EQ(r.chunks.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(r.chunks[i].bytes, c.expected[i].bytes) << "chunk " << i;
    EXPECT_EQ(r.chunks[i].delay, c.expected[i].delay) << "chunk " << i;
  }
  // A silenced reply is still recorded, so this holds even when no chunk came back.
  const FrameRecord& reply = device.Records().back();
  EXPECT_EQ(reply.direction, Direction::FromDevice);
  EXPECT_EQ(reply.fault, c.fault);
  // The record keeps the reply as it was before the fault. Only two commands are told apart here,
  // so a case with a third needs its own reply.
  EXPECT_EQ(reply.intended, *c.command == PROTOCOL ? PROTOCOL_REPLY : DEVICE_ID_REPLY);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultEffect, testing::ValuesIn(FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FaultPlan, WrongEchoOfLastCodeWrapsToAKnownCode) {
  TrackerDevice device;
  device.Faults().SetEvery(Fault::WrongEcho);
  const Response r = device.Feed(Hex("AA 55 02 E9 02 ED"));
  ASSERT_EQ(r.chunks.size(), 1u);
  // Index 3 is the code, after 55 AA and the length. Stepping to the next code must not leave the
  // range CommandName knows.
  EXPECT_FALSE(CommandName(r.chunks[0].bytes[3]).empty());
  EXPECT_NE(r.chunks[0].bytes[3], CMD_MONITOR_MODE);
}

// Queued faults win over the standing one and are used up one per reply: Silence takes replies 1
// and 2, Delay returns for 3 and 4.
TEST(FaultPlan, QueuedFaultsHitTheNextRepliesThenEveryFaultResumes) {
  TrackerDevice device;
  device.Faults().SetEvery(Fault::Delay);
  device.Faults().QueueNext(Fault::Silence, 2);
  std::vector<Fault> seen;
  for (int i = 0; i < 4; ++i) {
    device.Feed(PROTOCOL);
    seen.push_back(device.Records().back().fault);
  }
  EXPECT_EQ(seen, (std::vector<Fault>{Fault::Silence, Fault::Silence, Fault::Delay, Fault::Delay}));
}

TEST(FaultPlan, DelayLengthIsConfigurable) {
  TrackerDevice device;
  device.Faults().SetEvery(Fault::Delay);
  device.SetFaultDelay(1234ms);
  EXPECT_EQ(device.Feed(PROTOCOL).chunks.at(0).delay, 1234ms);
}

// Uses a new device per call, so two calls with equal arguments start from the same state.
std::vector<Fault> RandomFaults(std::uint32_t seed, std::uint32_t rate, int replies) {
  TrackerDevice device;
  device.Faults().SetRandom(seed, rate);
  std::vector<Fault> faults;
  for (int i = 0; i < replies; ++i) {
    device.Feed(PROTOCOL);
    faults.push_back(device.Records().back().fault);
  }
  return faults;
}

TEST(FaultPlan, SeededRandomFaultsRepeatExactly) {
  const auto first = RandomFaults(42, 50, 200);
  EXPECT_EQ(first, RandomFaults(42, 50, 200));
  EXPECT_NE(first, RandomFaults(43, 50, 200));
  // About half of the replies are hit, and every kind turns up.
  const auto clean = std::count(first.begin(), first.end(), Fault::None);
  // A rate of 50 percent over 200 replies should leave about 100 clean; 61 to 139 pass.
  EXPECT_GT(clean, 60);
  EXPECT_LT(clean, 140);
  for (Fault kind : RANDOM_FAULTS) {
    EXPECT_NE(std::find(first.begin(), first.end(), kind), first.end()) << FaultName(kind);
  }
}

TEST(FaultPlan, RateBounds) {
  const auto none = RandomFaults(7, 0, 50);
  EXPECT_EQ(std::count(none.begin(), none.end(), Fault::None), 50);
  const auto all = RandomFaults(7, 100, 50);
  EXPECT_EQ(std::count(all.begin(), all.end(), Fault::None), 0);
}

TEST(FaultPlan, RecordedReplyMatchesWhatWasSent) {
  // A soak test checks the tool's outcome against these records.
  TrackerDevice device;
  device.Faults().SetRandom(9, 100);
  for (int i = 0; i < 30; ++i) {
    const Response r = device.Feed(DEVICE_ID);
    Bytes sent;
    // Joining the chunks lets a split reply compare as one frame and a silenced one as no bytes.
    for (const auto& c : r.chunks) sent.insert(sent.end(), c.bytes.begin(), c.bytes.end());
    const FrameRecord& rec = device.Records().back();
    EXPECT_EQ(rec.bytes, sent);
    EXPECT_EQ(rec.intended, DEVICE_ID_REPLY);
    EXPECT_EQ(rec.code, CMD_DEVICE_ID);
  }
}

TEST(FaultNames, RoundTrip) {
  for (Fault kind : RANDOM_FAULTS) EXPECT_EQ(ParseFault(FaultName(kind)), kind);
  EXPECT_EQ(ParseFault("none"), Fault::None);
  // Names are case-sensitive, and an unknown one gives nullopt, distinct from None.
  EXPECT_EQ(ParseFault("Silence"), std::nullopt);
}

}  // namespace
}  // namespace corvel::sim
