// What a label says and what its file and queue may be called, from the tracker's facts alone.
#include "label/label_text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace corvel {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Without a device ID the separator and the ID key go as well; no empty ID is left behind.
TEST(LabelText, TheQrCodeHoldsTheImeiAndTheDeviceIdSentOrTheImeiAlone) {
  LabelFacts facts{"861234567890123", std::string("80571924603"), "p.ini", {}, "s"};
  EXPECT_EQ(LabelQrText(facts), "IMEI=861234567890123;ID=80571924603");
  facts.deviceId.reset();
  EXPECT_EQ(LabelQrText(facts), "IMEI=861234567890123");
}

TEST(LabelText, TheDateIsTheUtcDayTheTrackerWasConfigured) {
  const sys_days day = std::chrono::year{2026} / 12 / 15;
  EXPECT_EQ(LabelDate(day), "2026-12-15");
  // The time is cut down to its day, not rounded: the last millisecond still counts as the 15th,
  // and one millisecond before midnight is the 14th.
  EXPECT_EQ(LabelDate(day + 23h + 59min + 59s + 999ms), "2026-12-15");
  EXPECT_EQ(LabelDate(day - 1ms), "2026-12-14");
  EXPECT_EQ(LabelDate(sys_days{std::chrono::year{2027} / 1 / 9}), "2027-01-09");
}

// The check digit plays no part: 861234567890123 has a Luhn sum of 66, not a multiple of ten, and
// is accepted.
TEST(LabelText, OnlyFifteenDigitsAreAnImei) {
  for (const char* imei : {"861234567890123", "000000000000000"}) EXPECT_TRUE(IsImei(imei));
  // The last three are 15 characters long, so counting characters alone would let them through.
  for (const char* other : {"", "86123456789012", "8612345678901234", "86123456789012x",
                            "../../etc/passw", "86123456789012 "}) {
    EXPECT_FALSE(IsImei(other)) << other;
  }
}

TEST(LabelText, AQueueNameIsWhatCupsNamesAQueue) {
  for (const char* name : {"labels", "Brother_QL-700", "étiquettes", "q@host.example"}) {
    EXPECT_TRUE(IsQueueName(name)) << name;
  }
  for (const std::string& name :
       {std::string(), std::string("two words"), std::string("a/b"), std::string("a\\b"),
        std::string("a?b"), std::string("a#b"), std::string("a'b"), std::string("a\"b"),
        std::string("tab\tb"), std::string(128, 'q')}) {
    EXPECT_FALSE(IsQueueName(name)) << name;
  }
  // The longest name allowed is 127 characters; the 128 above are one too many.
  EXPECT_TRUE(IsQueueName(std::string(127, 'q')));
}

}  // namespace
}  // namespace corvel
