/*
 * Feeds byte streams to FrameAssembler in one piece, in two pieces and byte by byte, and checks
 * which whole frames come out, which bytes are dropped and how many stay buffered. Push returns
 * items in stream order, each either a frame or dropped bytes, and Collect sorts them into an
 * Outcome that can be carried from one Push to the next. The assembler keeps an unfinished frame
 * between calls, so a test that splits a frame must use the same object for both parts. Commands
 * are the default kind; replies are chosen through the constructor.
 */
#include "protocol/frame_assembler.h"

#include <gtest/gtest.h>

#include "tests/sim/test_bytes.h"

namespace corvel {
namespace {

using sim::test::DEVICE_ID;
using sim::test::DEVICE_ID_REPLY;
using sim::test::Hex;
using sim::test::PROTOCOL;
using sim::test::PROTOCOL_REPLY;
using Bytes = std::vector<std::uint8_t>;

// The frames that came out, in order; dropped bytes joined separately.
struct Outcome {
  std::vector<Bytes> frames;
  Bytes dropped;
};

// Pass the earlier Outcome back in to continue it; without one, collection starts afresh. Dropped
// bytes are joined, so the tests don't depend on how many items the assembler splits them into.
Outcome Collect(const std::vector<AssembledItem>& items, Outcome out = {}) {
  for (const auto& item : items) {
    if (item.dropped) {
      out.dropped.insert(out.dropped.end(), item.bytes.begin(), item.bytes.end());
    } else {
      out.frames.push_back(item.bytes);
    }
  }
  return out;
}

TEST(FrameAssembler, SplitAtEveryByteBoundary) {
  // Both ends are included, so one of the two pushes is empty at cut 0 and at the full size; an
  // empty push must change nothing.
  for (std::size_t cut = 0; cut <= DEVICE_ID.size(); ++cut) {
    FrameAssembler assembler;
    const std::span<const std::uint8_t> all(DEVICE_ID);
    Outcome out = Collect(assembler.Push(all.first(cut)));
    // Only the last cut hands over the whole frame at once; at every other cut a frame here would
    // have come out too early.
    EXPECT_TRUE(cut == DEVICE_ID.size() || out.frames.empty()) << "cut " << cut;
    out = Collect(assembler.Push(all.subspan(cut)), out);
    ASSERT_EQ(out.frames.size(), 1u) << "cut " << cut;
    EXPECT_EQ(out.frames[0], DEVICE_ID);
    EXPECT_TRUE(out.dropped.empty());
    EXPECT_EQ(assembler.Buffered(), 0u);
  }
}

TEST(FrameAssembler, OneByteAtATime) {
  FrameAssembler assembler;
  Outcome out;
  // The span points at the loop's own copy of the byte, which is gone after this round, so the
  // assembler has to keep its own copy.
  for (auto b : DEVICE_ID) out = Collect(assembler.Push(std::span(&b, 1)), out);
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0], DEVICE_ID);
}

struct StreamCase {
  const char* name;
  Bytes input;
  std::vector<Bytes> frames;
  Bytes dropped;
};

// Test names carry the case; this keeps ctest's listing readable.
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// In the bad checksum case 02 + D2 + 01 gives D5, not D6. Length 0x60 (96) is the largest a
// command may have and would claim 100 bytes, yet the good frame behind it must come out in the
// same push. 0xC4 (196) is valid only for replies.
const StreamCase STREAM_CASES[] = {
    {"two_frames_one_piece", Cat({DEVICE_ID, PROTOCOL}), {DEVICE_ID, PROTOCOL}, {}},
    {"garbage_before", Cat({Hex("00 13 55 FE"), PROTOCOL}), {PROTOCOL}, Hex("00 13 55 FE")},
    {"start_byte_not_followed_by_55",
     Cat({Hex("AA AA 00"), PROTOCOL}),
     {PROTOCOL},
     Hex("AA AA 00")},
    {"length_zero", Cat({Hex("AA 55 00"), PROTOCOL}), {PROTOCOL}, Hex("AA 55 00")},
    {"bad_checksum_dropped",
     Cat({Hex("AA 55 02 D2 01 D6"), PROTOCOL}),
     {PROTOCOL},
     Hex("AA 55 02 D2 01 D6")},
    // A stray start pair with a big length must not swallow the frame behind it.
    {"stray_start_with_long_length", Cat({Hex("AA 55 60"), PROTOCOL}), {PROTOCOL}, Hex("AA 55 60")},
    {"length_beyond_any_command", Cat({Hex("AA 55 C4"), PROTOCOL}), {PROTOCOL}, Hex("AA 55 C4")},
};

class FrameStream : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameStream, FindsFramesAndDropsTheRest) {
  FrameAssembler assembler;
  const Outcome out = Collect(assembler.Push(GetParam().input));
  EXPECT_EQ(out.frames, GetParam().frames);
  EXPECT_EQ(out.dropped, GetParam().dropped);
  EXPECT_EQ(assembler.Buffered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameStream, testing::ValuesIn(STREAM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, IncompleteTailWaitsAndNothingIsLost) {
  FrameAssembler assembler;
  const std::span<const std::uint8_t> all(PROTOCOL);
  // The second frame's first three bytes must stay buffered, neither dropped nor reported.
  Outcome out = Collect(assembler.Push(Cat({DEVICE_ID, Bytes(all.begin(), all.begin() + 3)})));
  EXPECT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(assembler.Buffered(), 3u);
  // Collected afresh, so the single frame here can only have been completed from the three
  // buffered bytes.
  out = Collect(assembler.Push(all.subspan(3)));
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0], PROTOCOL);
}

// Replies as a front end reading byte by byte sees them: the window's finder decides what counts.
const StreamCase REPLY_CASES[] = {
    {"noise_before", Cat({Hex("00 13 FE"), PROTOCOL_REPLY}), {PROTOCOL_REPLY}, Hex("00 13 FE")},
    {"any_second_byte", Hex("55 00 01 D2 D3"), {Hex("55 00 01 D2 D3")}, {}},
    {"bad_checksum_then_good",
     Cat({Hex("55 AA 01 D2 D4"), PROTOCOL_REPLY}),
     {PROTOCOL_REPLY},
     Hex("55 AA 01 D2 D4")},
    {"stray_start_with_long_length",
     Cat({Hex("55 AA C0"), DEVICE_ID_REPLY}),
     {DEVICE_ID_REPLY},
     Hex("55 AA C0")},
    {"commands_are_not_replies", Cat({PROTOCOL, PROTOCOL_REPLY}), {PROTOCOL_REPLY}, PROTOCOL},
};

class ReplyStream : public testing::TestWithParam<StreamCase> {};

// A command's second byte is 0x55, the start byte of a reply, so the assembler must try it, reject
// it and still drop the whole command.
TEST_P(ReplyStream, FindsRepliesAndDropsTheRest) {
  FrameAssembler assembler(FrameKind::Reply);
  const Outcome out = Collect(assembler.Push(GetParam().input));
  EXPECT_EQ(out.frames, GetParam().frames);
  EXPECT_EQ(out.dropped, GetParam().dropped);
  EXPECT_EQ(assembler.Buffered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyStream, testing::ValuesIn(REPLY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, AReplySplitAtEveryByteBoundaryIsJoined) {
  // Neither part is ever empty or complete here, so no cut may yield a frame after the first push.
  for (std::size_t cut = 1; cut < DEVICE_ID_REPLY.size(); ++cut) {
    FrameAssembler assembler(FrameKind::Reply);
    const std::span<const std::uint8_t> all(DEVICE_ID_REPLY);
    Outcome out = Collect(assembler.Push(all.first(cut)));
    EXPECT_TRUE(out.frames.empty()) << "cut " << cut;
    out = Collect(assembler.Push(all.subspan(cut)), out);
    ASSERT_EQ(out.frames.size(), 1u) << "cut " << cut;
    EXPECT_EQ(out.frames[0], DEVICE_ID_REPLY);
    EXPECT_TRUE(out.dropped.empty());
  }
}

TEST(FrameAssembler, NoiseNeverGrowsTheBufferBeyondOneFrame) {
  // Every byte value, many times: whatever the stream, the buffer stays bounded.
  FrameAssembler assembler;
  // A fixed seed makes the noise the same on every run, and the unsigned arithmetic wraps without
  // undefined behaviour.
  std::uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    const auto b = static_cast<std::uint8_t>(x >> 16);
    assembler.Push(std::span(&b, 1));
    ASSERT_LE(assembler.Buffered(), FRAME_MAX);
  }
}

}  // namespace
}  // namespace corvel
