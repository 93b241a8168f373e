// Frames are checked against byte strings written out by hand, not against the code's own sums.
#include "protocol/frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/commands.h"

namespace corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A refused encoding becomes an empty vector, so it shows up as a mismatch in the table instead of
// a dereference of an empty optional.
Bytes FrameBytes(const std::optional<CommandFrame>& frame) {
  if (!frame) return {};
  const auto v = frame->View();
  return Bytes(v.begin(), v.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct BuildCase {
  const char* name;
  std::optional<CommandFrame> frame;
  Bytes expected;
};

// The length byte counts the code and the payload but not the checksum. For the 1440/540 interval
// it is 1 + 4 = 5, and the sum 05 + 03 + 05 + A0 + 02 + 1C gives CB. Numbers of two bytes go out
// high byte first: 1440 is 05 A0.
TEST(CommandFrames, EveryExampleIsBuiltByteForByte) {
  const std::vector<BuildCase> cases = {
      {"read info", EncodeReadInfo(), {0xAA, 0x55, 0x01, 0xE0, 0xE1}},
      {"protocol TCP", EncodeProtocol(true), {0xAA, 0x55, 0x02, 0xD2, 0x01, 0xD5}},
      {"protocol UDP", EncodeProtocol(false), {0xAA, 0x55, 0x02, 0xD2, 0x02, 0xD6}},
      {"interval 1440 start 540",
       EncodeDataInterval(1440, 540),
       {0xAA, 0x55, 0x05, 0x03, 0x05, 0xA0, 0x02, 0x1C, 0xCB}},
      {"device id",
       EncodeDeviceId("80571924603"),
       {0xAA, 0x55, 0x0C, 0x01, 0x38, 0x30, 0x35, 0x37, 0x31, 0x39, 0x32, 0x34, 0x36, 0x30, 0x33,
        0x4A}},
      {"server 192.168.1.10:9903",
       EncodeServerAddr({192, 168, 1, 10}, 9903),
       {0xAA, 0x55, 0x07, 0x02, 0xC0, 0xA8, 0x01, 0x0A, 0x26, 0xAF, 0x51}},
      {"apn cmnet",
       EncodeApn("cmnet"),
       {0xAA, 0x55, 0x07, 0xCB, 0x05, 0x63, 0x6D, 0x6E, 0x65, 0x74, 0xEE}},
      {"time zone 8", EncodeTimeZone(8.0f), {0xAA, 0x55, 0x02, 0xD3, 0x10, 0xE5}},
      {"time zone -5.5", EncodeTimeZone(-5.5f), {0xAA, 0x55, 0x02, 0xD3, 0x6F, 0x44}},
      {"first auth number",
       EncodeAuthNumber(0, "97031"),
       {0xAA, 0x55, 0x08, 0xD1, 0x00, 0x39, 0x37, 0x30, 0x33, 0x31, 0x00, 0xDD}},
      {"empty third auth number",
       EncodeAuthNumber(2, ""),
       {0xAA, 0x55, 0x03, 0xD1, 0x02, 0x00, 0xD6}},
      {"dns abc:8080",
       EncodeDns("abc", 8080),
       {0xAA, 0x55, 0x07, 0xE8, 0x1F, 0x90, 0x03, 0x61, 0x62, 0x63, 0xC7}},
      {"monitor close",
       EncodeMonitorMode(MonitorMode::Close),
       {0xAA, 0x55, 0x02, 0xE9, 0x02, 0xED}},
      {"gprs login 4+4",
       EncodeGprsLogin("user", "pass"),
       {0xAA, 0x55, 0x0B, 0xCC, 0x04, 0x75, 0x73, 0x65, 0x72, 0x04, 0x70, 0x61, 0x73, 0x73, 0x55}},
      {"device password",
       EncodeDevicePassword("123456"),
       {0xAA, 0x55, 0x07, 0xD4, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameBytes(c.frame), c.expected) << c.name;
  }
}

// Two start bytes, length, code, 95 payload bytes and checksum make 100 bytes, so the checksum
// sits at index 99.
TEST(CommandFrames, NinetyFiveBytePayloadIsTheLargestFrame) {
  const Bytes payload95(95, 0x01);
  const auto frame = BuildCommandFrame(0x42, payload95);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->length, FRAME_MAX);
  EXPECT_EQ(frame->bytes[2], 96);
  // The sum is 96 + 66 + 95 = 257, which the cast cuts to 1, so this also covers a checksum that
  // wraps.
  EXPECT_EQ(frame->bytes[99], static_cast<std::uint8_t>(96 + 0x42 + 95));

  EXPECT_FALSE(BuildCommandFrame(0x42, Bytes(96, 0x01)));
  EXPECT_TRUE(EncodeApn(std::string(APN_MAX, 'a')));
  EXPECT_FALSE(EncodeApn(std::string(APN_MAX + 1, 'a')));
  // Each text has a length byte in front: 1 + 50 + 1 + 43 = 95 still fits, and one more character
  // does not.
  EXPECT_TRUE(EncodeGprsLogin(std::string(50, 'u'), std::string(43, 'p')));
  EXPECT_FALSE(EncodeGprsLogin(std::string(50, 'u'), std::string(44, 'p')));
}

// Zones east of zero are the count of half hours, zones west of it 100 plus that count. Fractions
// are cut toward zero: 5.75 h is 11.5 half hours and gives 11, while -0.25 h has no full half hour
// but still counts as west and gives 100.
TEST(TimeZoneCode, CountsHalfHoursAndDropsFinerFractions) {
  const std::vector<std::pair<float, int>> cases = {
      {8.0f, 16},   {5.5f, 11},   {5.75f, 11},   {0.0f, 0},     {12.0f, 24},
      {-5.0f, 110}, {-3.5f, 107}, {-12.0f, 124}, {-0.25f, 100}, {-12.5f, 125}};
  for (const auto& [hours, code] : cases) {
    EXPECT_EQ(TimeZoneCode(hours), code) << hours;
  }
}

// The reply to "protocol TCP" as the tracker sends it.
const Bytes TCP_REPLY = {0x55, 0xAA, 0x02, 0xD2, 0x01, 0xD5};

struct FindCase {
  const char* name;
  Bytes read;
  std::optional<std::uint8_t> code;  // nullopt: no frame
  // Compared only when a frame is expected; the rejected cases leave it empty.
  Bytes payload;
};

// The search settles on the first 0x55 and does not try a later one if that candidate fails,
// unlike FrameAssembler, which goes on to the next good frame. The checksum is read at 3 + length
// from the start byte, so length 0 lands on the code itself and passes only if that is 0. In the
// short read with length 3, 03 + E0 + E1 + 00 leaves C4, which does not match the zero standing in
// for the checksum.
TEST(FindReplyFrame, FindsOrRejectsAsTheFramingRulesSay) {
  const std::vector<FindCase> cases = {
      {"exact reply", TCP_REPLY, 0xD2, {0x01}},
      {"noise ahead is skipped", Concat({{0x00, 0x17}, TCP_REPLY}), 0xD2, {0x01}},
      {"a stray 0x55 in the noise hides the reply",
       Concat({{0x00, 0x55, 0x17}, TCP_REPLY}),
       std::nullopt,
       {}},
      {"second byte is not checked", {0x55, 0x00, 0x02, 0xD2, 0x01, 0xD5}, 0xD2, {0x01}},
      {"bad checksum", {0x55, 0xAA, 0x02, 0xD2, 0x01, 0xD6}, std::nullopt, {}},
      {"two replies: the first counts",
       Concat({TCP_REPLY, {0x55, 0xAA, 0x01, 0xCB, 0xCC}}),
       0xD2,
       {0x01}},
      {"no 0x55 at all", {0xAA, 0x01, 0x02}, std::nullopt, {}},
      {"length 0 puts the checksum on the code", {0x55, 0xAA, 0x00, 0x00}, 0x00, {}},
      {"length 0 with a nonzero code", {0x55, 0xAA, 0x00, 0x07}, std::nullopt, {}},
      {"length above 196 is no frame", {0x55, 0xAA, 197, 0xD2}, std::nullopt, {}},
      {"missing bytes count as zero",
       // L = 2: the payload byte and the checksum never arrived; 02 + FE sums to 00.
       {0x55, 0xAA, 0x02, 0xFE},
       0xFE,
       {0x00}},
      {"a short read fails when the zeros do not sum",
       {0x55, 0xAA, 0x03, 0xE0, 0xE1},
       std::nullopt,
       {}},
  };
  for (const auto& c : cases) {
    const auto found = FindReplyFrame(c.read);
    // Stops the test on a mismatch, so the expected code is present wherever it is dereferenced
    // below.
    ASSERT_EQ(found.has_value(), c.code.has_value()) << c.name;
    if (!found) continue;
    EXPECT_EQ(found->code, *c.code) << c.name;
    EXPECT_EQ(Bytes(found->Payload().begin(), found->Payload().end()), c.payload) << c.name;
  }
}

// Length 196 covers the code and 195 payload bytes; with the start pair, length and checksum the
// reply takes 4 + 195 + 1 = 200 bytes, the whole receive area.
TEST(FindReplyFrame, LargestReplyFitsTheReceiveArea) {
  Bytes reply = {0x55, 0xAA, 196, 0x30};
  reply.insert(reply.end(), 195, 0x01);
  reply.push_back(static_cast<std::uint8_t>((196 + 0x30 + 195) & 0xFF));
  ASSERT_EQ(reply.size(), RECEIVE_BUFFER_SIZE);
  const auto found = FindReplyFrame(reply);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->payloadLength, 195u);

  // A reply that starts one byte later no longer fits in what one tick examines.
  Bytes shifted = Concat({{0x00}, reply});
  // The checksum, B7, now lies at index 200, outside the examined bytes, and the zero taken in its
  // place does not match.
  EXPECT_FALSE(FindReplyFrame(shifted));
}

// FindReplyFrame keeps nothing between calls, so the two parts are judged separately. The second
// part never contains 0x55 and so has no place to start.
TEST(FindReplyFrame, ASplitReplyIsNeverJoined) {
  const Bytes reply = {0x55, 0xAA, 0x07, 0x02, 0xC0, 0xA8, 0x01, 0x0A, 0x26, 0xAF, 0x51};
  ASSERT_TRUE(FindReplyFrame(reply));
  for (std::size_t cut = 1; cut < reply.size(); ++cut) {
    const Bytes first(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(cut));
    const Bytes second(reply.begin() + static_cast<std::ptrdiff_t>(cut), reply.end());
    // A start pair alone reads as length 0 and code 0, which no command answers.
    const auto head = FindReplyFrame(first);
    EXPECT_TRUE(!head || (cut <= 2 && head->code == 0)) << "first part, cut at " << cut;
    EXPECT_FALSE(FindReplyFrame(second)) << "second part, cut at " << cut;
  }
}

// Flipping one bit in the code or payload shifts the sum by a power of two below 256, so its low
// byte always changes; flipping one in the checksum alters the other side of the comparison. The
// length byte at index 2 is left out, since changing it also moves where the checksum is read.
TEST(FindReplyFrame, AnyFlippedBitInTheSummedBytesIsCaught) {
  for (std::size_t at = 3; at < TCP_REPLY.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes damaged = TCP_REPLY;
      damaged[at] ^= static_cast<std::uint8_t>(1u << bit);
      EXPECT_FALSE(FindReplyFrame(damaged)) << "byte " << at << " bit " << bit;
    }
  }
  // The second byte is outside the sum as well as unchecked, so no flip in it may cost the reply.
  for (int bit = 0; bit < 8; ++bit) {
    Bytes secondByte = TCP_REPLY;
    secondByte[1] ^= static_cast<std::uint8_t>(1u << bit);
    EXPECT_TRUE(FindReplyFrame(secondByte)) << "second byte bit " << bit;
  }
}

TEST(FindCommandFrame, TheTrackerSideFindsCommandsWithTheSameRules) {
  const auto frame = FindCommandFrame(Bytes{0x13, 0xAA, 0x55, 0x02, 0xD2, 0x01, 0xD5});
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->code, CMD_PROTOCOL);
  // Starting there, the length is read from 0xD2, which is 210 and too large.
  EXPECT_FALSE(FindCommandFrame(TCP_REPLY));  // 0xAA is at 1, so the candidate starts wrong
}

// The reply is complete but begins at index 200, just past the area searched, so it must go unseen
// even though everything ahead of it is zeros.
TEST(FindReplyFrame, ReadsNothingPastTwoHundredBytes) {
  Bytes read(RECEIVE_BUFFER_SIZE, 0x00);
  read.insert(read.end(), TCP_REPLY.begin(), TCP_REPLY.end());
  EXPECT_FALSE(FindReplyFrame(read));
}

}  // namespace
}  // namespace corvel
