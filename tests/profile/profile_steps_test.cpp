/*
 * Checks how StepsFor turns a Profile into an ordered list of steps, each holding a name, a
 * finished command frame, the reply code to wait for and, for three of the commands, the values
 * the reply must echo. One profile with every group filled in feeds the order, frame and echo
 * tests, so its values reappear in their expectations. The other tests use small profiles: at the
 * size limit, beyond a rule, or empty. A refused profile gives a result that tests false, so the
 * result is asserted before any step is read.
 */
#include "profile/profile_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const CommandFrame& frame) {
  return Bytes(frame.View().begin(), frame.View().end());
}

// The expected bytes further down are worked out from these values, so a change here must be
// carried there: dataInterval {60, 540}, for example, goes out as 00 3C 02 1C.
Profile EveryGroup() {
  Profile profile;
  profile.deviceId = "80571924603";
  profile.server = ServerAddress{{203, 0, 113, 10}, 9903};
  profile.dataInterval = DataInterval{60, 540};
  profile.apn = "internet";
  profile.gprsLogin = GprsLogin{"u", "pw"};
  profile.timeZone = -3.5f;
  profile.protocol = TransmitProtocol::Udp;
  profile.devicePassword = "654321";
  profile.authNumbers = {"", "+12", ""};
  profile.dns = DnsServer{"a.io", 8080};
  return profile;
}

// The auth numbers give one step each, numbered from 1 in the names, while the frame counts from
// 0: auth_number_2 carries index 0x01.
TEST(StepsFor, FollowsTheWindowsBatchOrder) {
  const Profile profile = EveryGroup();
  const auto steps = StepsFor(profile);
  ASSERT_TRUE(steps);
  std::vector<std::string> names;
  for (const auto& step : *steps) names.emplace_back(step.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"device_id", "server_address", "data_interval", "apn",
                                      "gprs_login", "time_zone", "protocol", "device_password",
                                      "auth_number_1", "auth_number_2", "auth_number_3", "dns"}));
}

// Frames written out by hand: AA 55, length, code, payload, low byte of the sum from the length.
TEST(StepsFor, BuildsTheFramesAndAwaitsTheirCodes) {
  const Profile profile = EveryGroup();
  const auto steps = StepsFor(profile);
  ASSERT_TRUE(steps);
  struct Expected {
    std::string name;
    std::uint8_t code;
    Bytes frame;
  };
  const std::vector<Expected> expected = {
      {"server_address", 0x02, {0xAA, 0x55, 0x07, 0x02, 0xCB, 0x00, 0x71, 0x0A, 0x26, 0xAF, 0x24}},
      {"data_interval", 0x03, {0xAA, 0x55, 0x05, 0x03, 0x00, 0x3C, 0x02, 0x1C, 0x62}},
      {"gprs_login", 0xCC, {0xAA, 0x55, 0x06, 0xCC, 0x01, 'u', 0x02, 'p', 'w', 0x31}},
      {"time_zone", 0xD3, {0xAA, 0x55, 0x02, 0xD3, 0x6B, 0x40}},  // 100 + 7 half hours west
      {"protocol", 0xD2, {0xAA, 0x55, 0x02, 0xD2, 0x02, 0xD6}},
      {"auth_number_2", 0xD1, {0xAA, 0x55, 0x06, 0xD1, 0x01, '+', '1', '2', 0x00, 0x66}},
      {"dns", 0xE8, {0xAA, 0x55, 0x08, 0xE8, 0x1F, 0x90, 0x04, 'a', '.', 'i', 'o', 0x0A}},
  };
  for (const auto& want : expected) {
    // Steps are looked up by name, so the table may leave some out; their order has its own test.
    const auto step = std::find_if(steps->begin(), steps->end(),
                                   [&](const ProfileStep& s) { return s.name == want.name; });
    ASSERT_NE(step, steps->end()) << want.name;
    EXPECT_EQ(BytesOf(step->frame), want.frame) << want.name;
    EXPECT_EQ(step->awaitedCode, want.code) << want.name;
  }
  EXPECT_EQ(BytesOf(ReadInfoStep().frame), (Bytes{0xAA, 0x55, 0x01, 0xE0, 0xE1}));
  EXPECT_EQ(ReadInfoStep().awaitedCode, CMD_READ_INFO);
  EXPECT_EQ(ReadInfoStep().name, "read_info");
}

TEST(StepsFor, EchoingStepsCarryTheValuesTheReplyMustEcho) {
  const Profile profile = EveryGroup();
  const auto steps = StepsFor(profile);
  ASSERT_TRUE(steps);
  for (const auto& step : *steps) {
    // An echoing step carries the full set of values, not just its own command's: the
    // data_interval step also holds the device ID and server.
    const bool echoing = step.awaitedCode == CMD_DEVICE_ID || step.awaitedCode == CMD_SERVER_ADDR ||
                         step.awaitedCode == CMD_DATA_INTERVAL;
    ASSERT_EQ(step.echo.has_value(), echoing) << step.name;
    if (!echoing) continue;
    EXPECT_EQ(step.echo->deviceId, "80571924603");
    EXPECT_EQ(step.echo->serverIp, (Ipv4Octets{203, 0, 113, 10}));
    EXPECT_EQ(step.echo->serverPort, 9903u);
    EXPECT_EQ(step.echo->dataInterval, 60u);
    EXPECT_EQ(step.echo->startTime, 540u);
  }
}

// A payload holds at most 95 bytes. The login takes 1 + 90 + 1 + 3 = 95, with a length byte ahead
// of each text.
TEST(StepsFor, LongestTextsFillAFrameExactly) {
  Profile profile;
  profile.apn = std::string(APN_MAX, 'a');
  profile.gprsLogin = GprsLogin{std::string(90, 'u'), "pwd"};
  const auto steps = StepsFor(profile);
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[0].frame.length, FRAME_MAX);
  EXPECT_EQ((*steps)[1].frame.length, FRAME_MAX);
}

TEST(StepsFor, RefusesAProfileThatBreaksARule) {
  Profile tooLong;
  tooLong.apn = std::string(APN_MAX + 1, 'a');
  EXPECT_FALSE(StepsFor(tooLong));
  Profile shortId;
  shortId.deviceId = "123";  // the encoder alone would send it
  EXPECT_FALSE(StepsFor(shortId));
  // An empty profile breaks no rule: the result is present but has no steps, unlike a refusal.
  const Profile empty;
  const auto none = StepsFor(empty);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace corvel
