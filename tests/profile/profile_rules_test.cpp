/*
 * Checks the profile rules in memory, without an INI file. Key and value pairs become entries,
 * ProfileFromEntries turns them into a profile or a list of refusals, and the tests compare either
 * one in full. ProfileKeyValues goes the other way, and its output is fed back through the reader
 * to show that the two agree. ProfileRuleBreaks applies the rules to a profile built in code. The
 * message texts are part of what is tested, so rewording one means changing it here too.
 */
#include "profile/profile_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvel {
namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Makes plain text entries, all in the section the reader accepts. A vector of pairs keeps the
// order and any repeated key, which a map would lose. Tests that need another section or another
// kind of value build their entries themselves.
std::vector<ProfileEntry> InTracker(const KeyValues& keyValues) {
  std::vector<ProfileEntry> entries;
  for (const auto& [key, value] : keyValues) {
    entries.push_back({"tracker", key, value, EntryValueKind::Text});
  }
  return entries;
}

// The name is not opened as a file; it is what the messages start with, which is why the expected
// texts below begin with "profile.ini: ".
ProfileResult Read(const KeyValues& keyValues) {
  return ProfileFromEntries("profile.ini", InTracker(keyValues));
}

// One string serves two uses: the explanation when a test fails, and the text that is searched for
// leaked passwords.
std::string Errors(const ProfileResult& result) {
  std::string all;
  for (const auto& line : result.errors) all += line + "\n";
  return all;
}

// Every rule at its limits: a case either reads or is refused with exactly this one message.
TEST(ProfileRules, EachRuleAtItsLimits) {
  // The longest apn and the longest dns_name that are accepted; one more character on either must
  // be refused.
  const std::string s94(94, 'a');
  const std::string s23(23, 'd');
  struct Case {
    KeyValues keys;
    std::string refusal;  // empty: accepted
  };
  // Limits come in pairs, the last accepted value beside the first refused one: a user of 50
  // characters with a password of 43 makes 93 and passes, with 44 it makes 94 and fails. Both keys
  // of a pair are given, so that the rule about missing partners adds no second message. Numbers
  // and addresses may have white space around them, a device_id may not. A quoted value is cut
  // after 40 characters, and refused passwords are not quoted.
  const std::vector<Case> cases = {
      {{{"device_id", "80571924603"}}, ""},
      {{{"device_id", "00000000000"}}, ""},
      {{{"device_id", "8057192460"}},
       R"(profile.ini: [tracker] device_id = "8057192460": must be exactly 11 digits)"},
      {{{"device_id", "805719246031"}},
       R"(profile.ini: [tracker] device_id = "805719246031": must be exactly 11 digits)"},
      {{{"device_id", "8057192460x"}},
       R"(profile.ini: [tracker] device_id = "8057192460x": must be exactly 11 digits)"},
      {{{"device_id", " 80571924603"}},
       R"(profile.ini: [tracker] device_id = " 80571924603": must be exactly 11 digits)"},

      {{{"server_ip", "0.0.0.0"}, {"server_port", "0"}}, ""},
      {{{"server_ip", "255.255.255.255"}, {"server_port", "65535"}}, ""},
      {{{"server_ip", " 10.0.0.1\t"}, {"server_port", " +80 "}}, ""},
      {{{"server_ip", "10.0.0.1"}, {"server_port", "65536"}},
       R"(profile.ini: [tracker] server_port = "65536": must be a whole number from 0 to 65535)"},
      {{{"server_ip", "10.0.0.1"}, {"server_port", "-1"}},
       R"(profile.ini: [tracker] server_port = "-1": must be a whole number from 0 to 65535)"},
      {{{"server_ip", "10.0.0.1"}, {"server_port", "0x50"}},
       R"(profile.ini: [tracker] server_port = "0x50": must be a whole number from 0 to 65535)"},
      // Longer than the number reader looks at: the tail would be ignored, so it is refused.
      {{{"server_ip", "10.0.0.1"}, {"server_port", std::string(30, ' ') + "80"}},
       R"(profile.ini: [tracker] server_port = ")" + std::string(30, ' ') +
           R"(80": must be a whole number from 0 to 65535)"},

      {{{"data_interval", "5"}, {"start_time", "0"}}, ""},
      {{{"data_interval", "1440"}, {"start_time", "1439"}}, ""},
      {{{"data_interval", "3"}, {"start_time", "0"}},
       R"(profile.ini: [tracker] data_interval = "3": must be a whole number from 5 to 1440)"},
      {{{"data_interval", "1441"}, {"start_time", "0"}},
       R"(profile.ini: [tracker] data_interval = "1441": must be a whole number from 5 to 1440)"},
      {{{"data_interval", "60"}, {"start_time", "1440"}},
       R"(profile.ini: [tracker] start_time = "1440": must be a whole number from 0 to 1439)"},

      {{{"apn", "a"}}, ""},
      {{{"apn", s94}}, ""},
      {{{"apn", ""}}, R"(profile.ini: [tracker] apn = "": must be 1 to 94 characters)"},
      {{{"apn", s94 + "a"}},
       R"(profile.ini: [tracker] apn = ")" + std::string(40, 'a') +
           R"(...": must be 1 to 94 characters)"},

      {{{"gprs_user", "u"}, {"gprs_password", "p"}}, ""},
      {{{"gprs_user", std::string(50, 'u')}, {"gprs_password", std::string(43, 'p')}}, ""},
      {{{"gprs_user", std::string(50, 'u')}, {"gprs_password", std::string(44, 'p')}},
       "profile.ini: [tracker] gprs_user, gprs_password: must be at most 93 characters together "
       "(here 94)"},
      {{{"gprs_user", ""}, {"gprs_password", "p"}},
       R"(profile.ini: [tracker] gprs_user = "": must not be empty)"},
      {{{"gprs_user", "u"}, {"gprs_password", ""}},
       "profile.ini: [tracker] gprs_password: must not be empty"},

      {{{"time_zone", "-12"}}, ""},
      {{{"time_zone", "12"}}, ""},
      {{{"time_zone", " 5.5 "}}, ""},
      {{{"time_zone", "12.01"}},
       R"(profile.ini: [tracker] time_zone = "12.01": must be a number from -12 to 12)"},
      {{{"time_zone", "1e400"}},
       R"(profile.ini: [tracker] time_zone = "1e400": must be a number from -12 to 12)"},
      // The window's reader takes a zero only when it starts with the digit.
      {{{"time_zone", "-0"}},
       R"(profile.ini: [tracker] time_zone = "-0": must be a number from -12 to 12)"},

      {{{"protocol", "tcp"}}, ""},
      {{{"protocol", "UDP"}}, ""},
      {{{"protocol", "tcp/ip"}},
       R"(profile.ini: [tracker] protocol = "tcp/ip": must be tcp or udp)"},

      {{{"device_password", "ab cd!"}}, ""},
      {{{"device_password", "12345"}},
       "profile.ini: [tracker] device_password: must be exactly 6 characters"},
      {{{"device_password", "1234567"}},
       "profile.ini: [tracker] device_password: must be exactly 6 characters"},

      {{{"auth_number_1", ""}, {"auth_number_2", std::string(17, '1')}}, ""},
      {{{"auth_number_3", std::string(18, '1')}},
       R"(profile.ini: [tracker] auth_number_3 = "111111111111111111": must be at most 17 characters)"},

      {{{"dns_name", s23}, {"dns_port", "65535"}}, ""},
      {{{"dns_name", ""}, {"dns_port", "1"}},
       R"(profile.ini: [tracker] dns_name = "": must be 1 to 23 characters)"},
      {{{"dns_name", s23 + "d"}, {"dns_port", "1"}},
       R"(profile.ini: [tracker] dns_name = ")" + s23 + R"(d": must be 1 to 23 characters)"},
      {{{"dns_name", "a"}, {"dns_port", "70000"}},
       R"(profile.ini: [tracker] dns_port = "70000": must be a whole number from 0 to 65535)"},

      {{{"apn", "in\tternet"}},
       R"(profile.ini: [tracker] apn = "in\x09ternet": must not hold control characters (tabs, line breaks and the like))"},
  };
  for (const auto& [keys, refusal] : cases) {
    const ProfileResult result = Read(keys);
    // Only the first key is shown, so for a pair look for the case by both its first key and the
    // message.
    const std::string context = keys.front().first + " = \"" + keys.front().second + "\"";
    if (refusal.empty()) {
      EXPECT_TRUE(result.Ok()) << context << "\n" << Errors(result);
      // An accepted value must also be seen as set. This matters for the empty auth_number_1,
      // which names a group although its text is empty.
      EXPECT_TRUE(NamesAnyGroup(result.profile)) << context;
    } else {
      // Comparing the whole list means that a second message for the same fault also fails the
      // case.
      EXPECT_EQ(result.errors, std::vector<std::string>{refusal}) << context;
    }
  }
}

TEST(ProfileRules, AcceptedValuesBecomeTheProfile) {
  // Every group is given at once, with auth_number_2 left out on purpose, so that the comparison
  // below covers each field of the expected profile. "Udp" in mixed case checks that the protocol
  // is read without regard to case.
  const ProfileResult result = Read({
      {"device_id", "80571924603"},
      {"server_ip", "203.0.113.10"},
      {"server_port", "9903"},
      {"data_interval", "60"},
      {"start_time", "540"},
      {"apn", "internet"},
      {"gprs_user", "fleet"},
      {"gprs_password", "s3cret"},
      {"time_zone", "-3.5"},
      {"protocol", "Udp"},
      {"device_password", "654321"},
      {"auth_number_1", "+15555550100"},
      {"auth_number_3", ""},
      {"dns_name", "track.example.com"},
      {"dns_port", "8080"},
  });
  ASSERT_TRUE(result.Ok()) << Errors(result);

  Profile expected;
  expected.deviceId = "80571924603";
  expected.server = ServerAddress{{203, 0, 113, 10}, 9903};
  expected.dataInterval = DataInterval{60, 540};
  expected.apn = "internet";
  expected.gprsLogin = GprsLogin{"fleet", "s3cret"};
  expected.timeZone = -3.5f;
  expected.protocol = TransmitProtocol::Udp;
  expected.devicePassword = "654321";
  // The key that was left out becomes nullopt, while the key given with no text becomes an empty
  // string. Swapping the two would change what the profile asks for.
  expected.authNumbers = {"+15555550100", std::nullopt, ""};
  expected.dns = DnsServer{"track.example.com", 8080};
  EXPECT_EQ(result.profile, expected);
}

TEST(ProfileRules, ServerAddressIsStrictDottedDecimal) {
  for (const std::string ip : {"1.2.3", "1.2.3.4.5", "01.2.3.4", "1.2.3.256", "1..3.4", "1.2.3.4x",
                               "1. 2.3.4", "1.2.3.-4", "0x1.2.3.4", "1234.2.3.4", ""}) {
    // The port is valid and present, so the address is the only thing left to refuse. The list
    // covers too few and too many parts, an empty part, a leading zero, 256 as the first number
    // too large for a byte, a sign, hexadecimal, and stray characters.
    const ProfileResult result = Read({{"server_ip", ip}, {"server_port", "80"}});
    // Stops here if the count is wrong, since the next line reads the first message.
    ASSERT_EQ(result.errors.size(), 1u) << ip;
    EXPECT_NE(result.errors[0].find("server_ip = \"" + ip + "\": must be an IPv4 address a.b.c.d"),
              std::string::npos)
        << result.errors[0];
  }
}

// Each case gives one half of a pair with a valid value. The message must name the half that is
// there as the key at fault and the other as the one missing.
TEST(ProfileRules, PairsComeTogether) {
  const std::vector<std::pair<KeyValues, std::string>> cases = {
      {{{"server_ip", "10.0.0.1"}},
       "profile.ini: [tracker] server_ip: comes only together with server_port, which is missing"},
      {{{"start_time", "0"}},
       "profile.ini: [tracker] start_time: comes only together with data_interval, which is "
       "missing"},
      {{{"gprs_password", "secret"}},
       "profile.ini: [tracker] gprs_password: comes only together with gprs_user, which is "
       "missing"},
      {{{"dns_port", "53"}},
       "profile.ini: [tracker] dns_port: comes only together with dns_name, which is missing"},
  };
  for (const auto& [keys, refusal] : cases) {
    EXPECT_EQ(Read(keys).errors, std::vector<std::string>{refusal});
  }
}

TEST(ProfileRules, EveryKeyMustBeKnownAndInTracker) {
  // Each entry but the first apn of [tracker] breaks a rule about where a key stands or what it is
  // called. Section names are compared with their case, so [Tracker] is another section. The apn
  // keys outside [tracker] do not count towards "given twice"; only the last entry repeats one.
  const std::vector<ProfileEntry> entries = {
      {"tracker", "dat_interval", "60", EntryValueKind::Text},
      {"", "apn", "internet", EntryValueKind::Text},
      {"Tracker", "apn", "internet", EntryValueKind::Text},
      {"tracker", "# a comment", "", EntryValueKind::Text},
      {"tracker", "apn", "a", EntryValueKind::Text},
      {"tracker", "apn", "b", EntryValueKind::Text},
  };
  const ProfileResult result = ProfileFromEntries("p.ini", entries);
  const std::string keys =
      "the keys are device_id, server_ip, server_port, data_interval, start_time, apn, "
      "gprs_user, gprs_password, time_zone, protocol, device_password, auth_number_1, "
      "auth_number_2, auth_number_3, dns_name, dns_port";
  // The messages follow the order of the entries, and one refusal does not stop the reader from
  // reporting the rest.
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{
                "p.ini: [tracker] dat_interval: unknown key; " + keys,
                "p.ini: apn: outside [tracker]; every setting belongs in the [tracker] section",
                "p.ini: [Tracker] apn: outside [tracker]; every setting belongs in the [tracker] "
                "section",
                "p.ini: [tracker] # a comment: unknown key (a comment line starts with ';', not "
                "'#'); " +
                    keys,
                "p.ini: [tracker] apn: given twice",
            }));
}

TEST(ProfileRules, ValuesThatAreNotLatin1TextAreRefused) {
  // For the kinds other than Text the value is left empty and the kind alone decides the message.
  // The apn would otherwise be refused for its length, so this also shows that the length rule is
  // not applied on top.
  const std::vector<ProfileEntry> entries = {
      {"tracker", "apn", "", EntryValueKind::List},
      {"tracker", "dns_name", "", EntryValueKind::Typed},
      {"tracker", "dns_port", "53", EntryValueKind::Text},
      {"tracker", "auth_number_1", "", EntryValueKind::OutsideLatin1},
  };
  // A pair with one half unreadable says so once, not also "missing".
  EXPECT_EQ(ProfileFromEntries("p.ini", entries).errors,
            (std::vector<std::string>{
                "p.ini: [tracker] apn: is a list (a comma outside double quotes); put the whole "
                "value in double quotes",
                "p.ini: [tracker] dns_name: is a typed value (@Variant, @ByteArray and the like), "
                "not text; a text that starts with @ is written with @@",
                "p.ini: [tracker] auth_number_1: holds a character outside Latin-1 (the file is "
                "read as UTF-8); the tracker takes one byte a character",
            }));

  // Latin-1 itself is welcome: one byte a character, é counts as one.
  const ProfileResult latin1 =
      Read({{"apn", "caf\xE9"}, {"device_password", "\xE9\xE9\xE9\xE9\xE9\xE9"}});
  // The password is six bytes of 0xE9. Counted as UTF-8 it would be twelve and break the rule of
  // exactly six characters.
  ASSERT_TRUE(latin1.Ok()) << Errors(latin1);
  EXPECT_EQ(latin1.profile.apn, "caf\xE9");
}

TEST(ProfileRules, PasswordsNeverAppearInMessages) {
  // The search further down looks for the first four characters only, so a message that quotes a
  // shortened password is caught too.
  const std::string secret = "Zq7Xsecret";
  // Each file is refused for a different reason, because each kind of message is a separate place
  // where a value could be quoted: too long together with the user, an empty or missing partner, a
  // control character, a wrong length, an unknown key, a wrong section. The misspelt key matters
  // most, since it is not one of the known password keys and its value must still stay out.
  const std::vector<std::vector<ProfileEntry>> files = {
      InTracker({{"gprs_user", "fleet"}, {"gprs_password", secret + std::string(90, 'x')}}),
      InTracker({{"gprs_user", ""}, {"gprs_password", secret}}),
      InTracker({{"gprs_password", secret}}),
      InTracker({{"gprs_user", "u"}, {"gprs_password", secret + "\n"}}),
      InTracker({{"device_password", secret}}),
      InTracker({{"device_password", secret + "\x01"}}),
      InTracker({{"gprs_pasword", secret}}),                         // misspelt
      {{"", "device_password", secret, EntryValueKind::Text}},       // no section
      {{"network", "gprs_password", secret, EntryValueKind::Text}},  // other section
  };
  for (const auto& entries : files) {
    const ProfileResult result = ProfileFromEntries("p.ini", entries);
    // Without a refusal there would be no message to search, and the check below would pass
    // without having tested anything.
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(Errors(result).find("Zq7X"), std::string::npos) << Errors(result);
  }
}

// No key is compulsory: a profile says only what it sets. Whether it sets anything is a separate
// question, answered by NamesAnyGroup.
TEST(ProfileRules, EmptyProfileIsAcceptedAndNamesNoGroup) {
  const ProfileResult result = ProfileFromEntries("p.ini", {});
  EXPECT_TRUE(result.Ok());
  EXPECT_FALSE(NamesAnyGroup(result.profile));
}

TEST(ProfileRules, LongListsOfRefusalsAreCut) {
  KeyValues keys;
  // Fifteen unknown keys give one refusal each.
  for (int i = 0; i < 15; ++i) keys.emplace_back("key" + std::to_string(i), "x");
  const ProfileResult result = Read(keys);
  // The extra entry is the closing line that counts what was left out. With 15 refusals and "5
  // more", ten are shown, so changing REFUSALS_SHOWN_MAX means changing the 5 below or the number
  // of keys.
  ASSERT_EQ(result.errors.size(), REFUSALS_SHOWN_MAX + 1);
  EXPECT_EQ(result.errors.back(), "profile.ini: 5 more refusals not shown");
}

TEST(ProfileKeyValues, WritesTheKeysInTableOrderAndReadsBackTheSameProfile) {
  // Zero and empty values are used on purpose: start time 0, port 0 and an empty second number
  // must all be written, since a check for truth instead of presence would drop them. The unset
  // first number must leave no key at all.
  Profile profile;
  profile.deviceId = "80571924603";
  profile.server = ServerAddress{{10, 0, 0, 254}, 65535};
  profile.dataInterval = DataInterval{1440, 0};
  profile.apn = "a,b;c \"d\" \\e @f";
  profile.gprsLogin = GprsLogin{" user ", "p@ss"};
  profile.timeZone = 5.5f;
  profile.protocol = TransmitProtocol::Tcp;
  profile.devicePassword = "\xE9t\xE9 12";
  profile.authNumbers = {std::nullopt, "", "+15555550100"};
  profile.dns = DnsServer{"dns.example.net", 0};

  const auto keyValues = ProfileKeyValues(profile);
  // The order is compared as well as the contents. Both halves of a pair stand next to each other,
  // numbers are plain decimal, and the texts carry no INI quoting, which is left to whoever writes
  // the file.
  EXPECT_EQ(keyValues, (std::vector<std::pair<std::string, std::string>>{
                           {"device_id", "80571924603"},
                           {"server_ip", "10.0.0.254"},
                           {"server_port", "65535"},
                           {"data_interval", "1440"},
                           {"start_time", "0"},
                           {"apn", "a,b;c \"d\" \\e @f"},
                           {"gprs_user", " user "},
                           {"gprs_password", "p@ss"},
                           {"time_zone", "5.5"},
                           {"protocol", "tcp"},
                           {"device_password", "\xE9t\xE9 12"},
                           {"auth_number_2", ""},
                           {"auth_number_3", "+15555550100"},
                           {"dns_name", "dns.example.net"},
                           {"dns_port", "0"},
                       }));
  const ProfileResult back = Read(keyValues);
  ASSERT_TRUE(back.Ok()) << Errors(back);
  EXPECT_EQ(back.profile, profile);
  // The third way through the rules must agree with the other two: a profile that is written and
  // read back without complaint breaks none when checked directly.
  EXPECT_TRUE(ProfileRuleBreaks("p.ini", profile).empty());
}

TEST(ProfileKeyValues, TimeZoneTextReadsBackAsTheSameNumber) {
  // Six digits would write 5.4999999 as "5.5", which the tracker gets as 5.5 hours, not 5.
  for (const float hours : {5.4999999f, -11.999999f, 0.1f, 1e-30f, -0.0f, 12.0f}) {
    Profile profile;
    profile.timeZone = hours;
    const auto keyValues = ProfileKeyValues(profile);
    const ProfileResult back = Read(keyValues);
    // The time zone is the only group set, so the first pair is its text. The reader has to accept
    // whatever the writer chose, including for negative zero, although it refuses the text "-0".
    ASSERT_TRUE(back.Ok()) << keyValues[0].second << "\n" << Errors(back);
    // The comparison is exact, with no tolerance, so the text needs enough digits to give back the
    // same float. Negative zero equals zero here, so its sign may be lost.
    EXPECT_EQ(back.profile.timeZone, hours) << keyValues[0].second;
  }
}

// The 95 characters are one too many and the password is three short. Both faults are reported,
// worded as they would be for a file: the long apn is cut after 40 characters and the password is
// left out of its message.
TEST(ProfileRuleBreaks, NamesTheRuleAProfileMadeInCodeBreaks) {
  Profile profile;
  profile.apn = std::string(95, 'a');
  profile.devicePassword = "123";
  EXPECT_EQ(ProfileRuleBreaks("settings.ini", profile),
            (std::vector<std::string>{
                "settings.ini: [tracker] apn = \"" + std::string(40, 'a') +
                    "...\": must be 1 to 94 characters",
                "settings.ini: [tracker] device_password: must be exactly 6 characters",
            }));
}

}  // namespace
}  // namespace corvel
