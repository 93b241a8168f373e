/*
 * Feeds raw command frames to a simulated tracker and checks what they leave behind: the reply,
 * the stored settings and the record of traffic. One table of commands and replies serves twice,
 * first row by row on a new device each time, then all together on a single device whose settings
 * are read back. In these frames the byte after the two header bytes counts the code and payload,
 * and the last byte is the low byte of the sum from that count on: 02 + D2 + 01 gives D5.
 */
#include "tools/tracker-sim/tracker_device.h"

#include <gtest/gtest.h>

#include "tests/sim/test_bytes.h"

namespace corvel::sim {
namespace {

using test::Hex;

// Flattens the chunks, so a comparison does not depend on how the reply was divided; a response
// without chunks gives an empty vector.
std::vector<std::uint8_t> Joined(const Response& r) {
  std::vector<std::uint8_t> out;
  for (const auto& c : r.chunks) out.insert(out.end(), c.bytes.begin(), c.bytes.end());
  return out;
}

// Both frames are hex text that Hex turns into bytes in the test. An empty reply becomes an empty
// vector, which equals what Joined gives for a device that stayed silent.
struct ReplyCase {
  const char* name;
  const char* command;
  const char* reply;  // empty: no reply
};

// Test names carry the case; this keeps ctest's listing readable.
void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.name;
}

// Replies written out by hand: echoes carry the payload back, the rest the code alone.
const ReplyCase REPLY_CASES[] = {
    {"device_id_echo", "AA 55 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A",
     "55 AA 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A"},
    {"server_echo", "AA 55 07 02 C0 A8 01 0A 26 AF 51", "55 AA 07 02 C0 A8 01 0A 26 AF 51"},
    {"interval_echo", "AA 55 05 03 05 A0 02 1C CB", "55 AA 05 03 05 A0 02 1C CB"},
    {"read_info_imei", "AA 55 01 E0 E1",
     "55 AA 11 E0 E1 33 35 36 39 33 38 30 33 35 36 34 33 38 30 39 EA"},
    {"apn", "AA 55 07 CB 05 63 6D 6E 65 74 EE", "55 AA 01 CB CC"},
    {"gprs_login", "AA 55 0B CC 04 61 62 63 64 04 31 32 33 34 33", "55 AA 01 CC CD"},
    {"auth_number", "AA 55 08 D1 00 39 37 30 33 31 00 DD", "55 AA 01 D1 D2"},
    {"protocol", "AA 55 02 D2 01 D5", "55 AA 01 D2 D3"},
    {"time_zone", "AA 55 02 D3 10 E5", "55 AA 01 D3 D4"},
    {"device_password", "AA 55 07 D4 31 32 33 34 35 36 10", "55 AA 01 D4 D5"},
    {"dns", "AA 55 07 E8 1F 90 03 61 62 63 C7", "55 AA 01 E8 E9"},
    {"monitor_mode", "AA 55 02 E9 02 ED", "55 AA 01 E9 EA"},
    {"unknown_code_ignored", "AA 55 01 7F 80", ""},
};

class DeviceReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(DeviceReply, AnswersAsATracker) {
  // A device of its own for each row, so no case depends on settings left by another.
  TrackerDevice device;
  const Response r = device.Feed(Hex(GetParam().command));
  EXPECT_EQ(Joined(r), Hex(GetParam().reply));
  EXPECT_FALSE(r.hangUp);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(AllCodes, DeviceReply, testing::ValuesIn(REPLY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackerDevice, StoresEverySetting) {
  TrackerDevice device;
  for (const auto& c : REPLY_CASES) device.Feed(Hex(c.command));
  // The first payload byte picks the entry: the table's frame filled entry 0, this one clears
  // entry 2, and entry 0 must survive it.
  device.Feed(Hex("AA 55 03 D1 02 00 D6"));  // empty third number

  const TrackerSettings& s = device.Settings();
  EXPECT_EQ(s.deviceId, "80571924603");
  EXPECT_EQ(s.serverIp, (std::array<std::uint8_t, 4>{192, 168, 1, 10}));
  // Two-byte numbers arrive high byte first: 26 AF is 0x26 * 256 + 0xAF = 9903, and in the same
  // way 05 A0 is 1440 and 1F 90 is 8080.
  EXPECT_EQ(s.serverPort, 9903);
  EXPECT_EQ(s.dataInterval, 1440);
  EXPECT_EQ(s.startTime, 540);
  EXPECT_EQ(s.apn, "cmnet");
  EXPECT_EQ(s.gprsUser, "abcd");
  EXPECT_EQ(s.gprsPassword, "1234");
  EXPECT_EQ(s.authNumbers[0], "97031");
  EXPECT_EQ(s.authNumbers[2], "");
  EXPECT_EQ(s.protocol, 1);
  EXPECT_EQ(s.timeZoneCode, 0x10);
  EXPECT_EQ(s.devicePassword, "123456");
  EXPECT_EQ(s.dnsName, "abc");
  EXPECT_EQ(s.dnsPort, 8080);
  EXPECT_EQ(s.monitorMode, 2);
}

TEST(TrackerDevice, ShortPayloadKeepsSettingsButStillAnswers) {
  TrackerDevice device;
  // A good APN goes in first, so there is a value to lose. The short frame after it has a correct
  // sum (03 + CB + 09 + 61 = 0x138, so 38), which means only its payload is at fault: it claims
  // nine characters and carries one.
  device.Feed(Hex("AA 55 07 CB 05 63 6D 6E 65 74 EE"));
  // APN whose count byte claims more characters than the frame holds.
  const Response r = device.Feed(Hex("AA 55 03 CB 09 61 38"));
  EXPECT_EQ(device.Settings().apn, "cmnet");
  EXPECT_FALSE(r.settingsChanged);
  EXPECT_EQ(Joined(r), Hex("55 AA 01 CB CC"));
}

TEST(TrackerDevice, ImeiMustBeFifteenDigits) {
  TrackerDevice device;
  EXPECT_TRUE(device.SetImei("123456789012345"));
  // One digit short, one too many, a letter in the last place, and nothing at all.
  for (const char* bad : {"12345678901234", "1234567890123456", "12345678901234a", ""}) {
    EXPECT_FALSE(device.SetImei(bad)) << bad;
  }
  // The refused values left the accepted one in place, and the Read Info reply below carries it.
  EXPECT_EQ(device.Imei(), "123456789012345");
  const Response r = device.Feed(Hex("AA 55 01 E0 E1"));
  const auto reply = Joined(r);
  // Two header bytes, the count, E0 and E1 come before the 15 digits and the sum byte follows
  // them: 5 + 15 + 1 = 21, with the digits at offsets 5 to 19.
  ASSERT_EQ(reply.size(), 21u);
  EXPECT_EQ(std::string(reply.begin() + 5, reply.begin() + 20), "123456789012345");
}

TEST(TrackerDevice, RecordsBothDirections) {
  TrackerDevice device;
  // The stray 00 before the header gets a dropped record of its own, so one Feed leaves three
  // records: the stray byte, the command without it, and the reply.
  device.Feed(Hex("00 AA 55 02 D2 01 D5"));
  const auto& records = device.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(records[0].dropped);
  EXPECT_EQ(records[1].direction, Direction::ToDevice);
  EXPECT_EQ(records[1].bytes, Hex("AA 55 02 D2 01 D5"));
  EXPECT_EQ(records[2].direction, Direction::FromDevice);
  EXPECT_EQ(records[2].bytes, Hex("55 AA 01 D2 D3"));
  EXPECT_EQ(records[2].code, 0xD2);
}

TEST(TrackerDevice, HangsUpOnceAfterNthReplyAndResumes) {
  TrackerDevice device;
  device.SetHangUpAfter(2);
  const auto frame = Hex("AA 55 02 D2 01 D5");
  EXPECT_FALSE(device.Feed(frame).hangUp);
  const Response second = device.Feed(frame);
  EXPECT_TRUE(second.hangUp);
  EXPECT_EQ(Joined(second), Hex("55 AA 01 D2 D3"));  // the n-th reply still goes out
  // Between the hang-up and ResumeAfterHangUp the device gives no reply. After resuming, the limit
  // is spent: the next reply does not hang up again.
  EXPECT_TRUE(device.Feed(frame).chunks.empty());
  device.ResumeAfterHangUp();
  const Response after = device.Feed(frame);
  EXPECT_EQ(Joined(after), Hex("55 AA 01 D2 D3"));
  EXPECT_FALSE(after.hangUp);
}

}  // namespace
}  // namespace corvel::sim
