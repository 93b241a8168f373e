#include "tools/tracker-sim/frame_dump.h"

#include <gtest/gtest.h>

#include "tests/sim/test_bytes.h"

namespace corvel::sim {
namespace {

using test::Hex;

struct DumpCase {
  const char* name;
  Direction direction;
  const char* bytes;
  bool showSecrets;
  const char* expected;
};

// Test names carry the case; this keeps ctest's listing readable.
void PrintTo(const DumpCase& c, std::ostream* os) {
  *os << c.name;
}

const DumpCase DUMP_CASES[] = {
    {"command", Direction::ToDevice, "AA 55 02 D2 01 D5", false, "-> AA 55 02 D2 01 D5"},
    {"reply", Direction::FromDevice, "55 AA 02 D2 01 D5", false, "<- 55 AA 02 D2 01 D5"},
    // User "abcd" stays readable; the password "1234" and the sum do not.
    {"gprs_password_masked", Direction::ToDevice, "AA 55 0B CC 04 61 62 63 64 04 31 32 33 34 33",
     false, "-> AA 55 0B CC 04 61 62 63 64 04 ** ** ** ** **"},
    {"device_password_masked", Direction::ToDevice, "AA 55 07 D4 31 32 33 34 35 36 10", false,
     "-> AA 55 07 D4 ** ** ** ** ** ** **"},
    {"gprs_password_shown_on_request", Direction::ToDevice,
     "AA 55 0B CC 04 61 62 63 64 04 31 32 33 34 33", true,
     "-> AA 55 0B CC 04 61 62 63 64 04 31 32 33 34 33"},
    // A user count that runs past the frame: nothing of the payload is trusted to be public.
    {"malformed_login_all_masked", Direction::ToDevice, "AA 55 03 CC 09 31 09", false,
     "-> AA 55 03 CC ** ** **"},
};

class Dump : public testing::TestWithParam<DumpCase> {};

TEST_P(Dump, PrintsHexWithDirection) {
  const auto& c = GetParam();
  FrameRecord record;
  record.direction = c.direction;
  record.bytes = Hex(c.bytes);
  EXPECT_EQ(FormatRecord(record, c.showSecrets), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dump, testing::ValuesIn(DUMP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dump, FaultAndDroppedBytes) {
  FrameRecord silenced;
  silenced.direction = Direction::FromDevice;
  silenced.fault = Fault::Silence;
  EXPECT_EQ(FormatRecord(silenced, false), "<- (nothing) [silence]");

  // Dropped bytes may be a damaged password frame: only their count unless asked.
  FrameRecord dropped;
  dropped.dropped = true;
  dropped.bytes = Hex("55 0B CC 31 32");
  EXPECT_EQ(FormatRecord(dropped, false), "-> (dropped 5 bytes)");
  EXPECT_EQ(FormatRecord(dropped, true), "-> 55 0B CC 31 32 (dropped)");
}

TEST(Dump, SettingsLineHidesPasswords) {
  TrackerSettings s;
  s.gprsUser = "abcd";
  s.gprsPassword = "s3cret";
  s.devicePassword = "123456";
  s.apn = "cm\x1b[2Jnet";  // a terminal escape from the line is shown harmless
  const std::string hidden = FormatSettings(s, false);
  EXPECT_EQ(hidden.find("s3cret"), std::string::npos);
  EXPECT_EQ(hidden.find("123456"), std::string::npos);
  EXPECT_NE(hidden.find("user=abcd pass=*** devpass=***"), std::string::npos);
  EXPECT_NE(hidden.find("apn=cm.[2Jnet"), std::string::npos);
  const std::string shown = FormatSettings(s, true);
  EXPECT_NE(shown.find("pass=s3cret devpass=123456"), std::string::npos);
}

}  // namespace
}  // namespace corvel::sim
