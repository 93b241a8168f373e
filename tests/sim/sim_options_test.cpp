/*
 * Turns lists of command-line words into simulator options and checks both outcomes of the parser.
 * Both tests go through Parse, and an empty error text is what marks success, so the first asserts
 * it before reading a single option. The second asks only that the error is not empty, which
 * leaves its wording free to change.
 */
#include "tools/tracker-sim/sim_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvel::sim {
namespace {

using namespace std::chrono_literals;

ParsedOptions Parse(std::vector<std::string_view> args) {
  return ParseSimOptions(args);
}

TEST(SimOptions, ParsesEveryOption) {
  const auto parsed = Parse({"--imei",
                             "123456789012345",
                             "--fault",
                             "split",
                             "--fault",
                             "silence:3",
                             "--random-faults",
                             "7",
                             "--fault-rate",
                             "40",
                             "--delay-ms",
                             "250",
                             "--hangup-after",
                             "2",
                             "--back-after-ms",
                             "900",
                             "--unplug-after-ms",
                             "150",
                             "--link",
                             "/tmp/x",
                             "--pace",
                             "--quiet",
                             "--show-secrets"});
  ASSERT_EQ(parsed.error, "");
  const SimOptions& o = parsed.options;
  EXPECT_EQ(o.imei, "123456789012345");
  EXPECT_EQ(o.everyFault, Fault::Split);
  // The two --fault words fill different fields: split, without a count, lands in everyFault,
  // while silence:3 lands in nextFault with a count of 3, so neither overwrites the other.
  EXPECT_EQ(o.nextFault, Fault::Silence);
  EXPECT_EQ(o.nextFaultCount, 3u);
  EXPECT_EQ(o.randomSeed, 7u);
  EXPECT_EQ(o.faultRatePercent, 40u);
  EXPECT_EQ(o.delay, 250ms);
  EXPECT_EQ(o.hangUpAfter, 2u);
  EXPECT_EQ(o.backAfter, 900ms);
  EXPECT_EQ(o.unplugAfter, 150ms);
  EXPECT_EQ(o.link, "/tmp/x");
  EXPECT_TRUE(o.pace && o.quiet && o.showSecrets);
}

TEST(SimOptions, RefusesBadInput) {
  // Most rows hold a malformed or missing value, but "--back-after-ms 100" is a sound number: the
  // test above accepts that option beside --hangup-after, and here it stands alone. 101 is one
  // past a full percentage.
  const std::vector<std::vector<std::string_view>> bad = {
      {"--imei", "12345"},        {"--imei", "12345678901234x"}, {"--imei"},
      {"--fault", "loud"},        {"--fault", "split:"},         {"--fault", "split:-1"},
      {"--delay-ms", "12ms"},     {"--fault-rate", "101"},       {"--random-faults"},
      {"--back-after-ms", "100"}, {"--unplug-after-ms", "soon"}, {"--link", ""},
      {"--frobnicate"},
  };
  for (const auto& args : bad) {
    EXPECT_NE(Parse(args).error, "") << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
}

}  // namespace
}  // namespace corvel::sim
