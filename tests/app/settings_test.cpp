// Settings files on the headless window: the ticked groups as a profile and the refusals of a
// save, a profile loaded into the fields, and "Set All Select" after a load.
#include <gtest/gtest.h>

#include <functional>

#include "app/settings_profile.h"
#include "corvel/build_settings.h"
#include "profile/profile_steps.h"
#include "tests/support/dialog_fixture.h"
#include "text/number_text.h"

namespace corvel::testing {
namespace {

// The third number is assigned though it is empty: the group counts as named, unlike one left
// unset. -5.5 is exact in a float, so it can be compared with == after passing through the
// window's text.
Profile EveryGroup() {
  Profile profile;
  profile.deviceId = "80571924603";
  profile.server = ServerAddress{{203, 0, 113, 10}, 9903};
  profile.dataInterval = DataInterval{60, 540};
  profile.apn = "internet";
  profile.gprsLogin = GprsLogin{"fleet", "example-only"};
  profile.timeZone = -5.5f;
  profile.protocol = TransmitProtocol::Udp;
  profile.devicePassword = "246810";
  profile.authNumbers = {"+15555550100", "+15555550101", ""};
  profile.dns = DnsServer{"track.example.com", 9903};
  return profile;
}

// Leaves several groups unset and takes the DNS limits: a name of one character, the shortest
// accepted, and 65535, the highest port.
Profile SomeGroups() {
  Profile profile;
  profile.apn = "m2m.example";
  profile.timeZone = 8.0f;
  profile.protocol = TransmitProtocol::Tcp;
  profile.authNumbers[1] = "";
  profile.dns = DnsServer{"a", 65535};
  return profile;
}

// Wraps a profile as the result of a file read with no errors, the form LoadSettings accepts.
ProfileResult Read(const Profile& profile) {
  return ProfileResult{profile, {}};
}

class Settings : public DialogFixture {
 protected:
  // The name passed here is the one that heads each line of a refusal's detail.
  std::optional<Profile> Save() { return dialog.SettingsToSave("settings.ini"); }
  void Tick(std::initializer_list<ControlId> checks) {
    for (const ControlId id : checks) window.SetChecked(id, true);
  }
};

TEST_F(Settings, TheTickedGroupsAreSavedAsTheWindowWouldSendThem) {
  window.Type(IDC_EDIT_DEVICE_ID, "12345678901");
  window.SetAddress(IDC_IPADDR_SERVER, {192, 168, 1, 10});
  window.Type(IDC_EDIT_SERVER_PORT, "65535");
  window.Type(IDC_COMBO_PROTOCOL, "tcp");  // a typed text, not the list's item: UDP
  window.Type(IDC_EDIT_TIMEZONE, "-3.5");
  window.Type(IDC_EDIT_DNS, "track.example.com");
  window.Type(IDC_EDIT_DNS_PORT, "80");
  window.Type(IDC_EDIT_APN, "");  // refused if ticked; it is not
  Tick({IDC_CHK_DEVICE_ID, IDC_CHK_ADDR_PORT, IDC_CHK_PROTOCOL, IDC_CHK_TIMEZONE, IDC_CHK_AUTH3,
        IDC_CHK_DNS});

  Profile expected;
  expected.deviceId = "12345678901";
  expected.server = ServerAddress{{192, 168, 1, 10}, 65535};
  expected.protocol = TransmitProtocol::Udp;
  expected.timeZone = -3.5f;
  // Ticking the box is enough to save the group, even with no number typed.
  expected.authNumbers[2] = "";
  expected.dns = DnsServer{"track.example.com", 80};
  EXPECT_EQ(Save(), expected);
  EXPECT_TRUE(window.Messages().empty());

  // Only the protocol's selection changes; the ticks stay, so the second save covers the same
  // groups.
  window.SelectItem(IDC_COMBO_PROTOCOL, 0);
  EXPECT_EQ(Save()->protocol, TransmitProtocol::Tcp);
}

// A save is refused in three ways: no group to save is ticked, a field cannot be read, or a ticked
// group breaks a rule of the file. Only the last gives a detail, with one line for each broken
// rule. Passwords are left out of those lines, while other values are quoted.
TEST_F(Settings, ASaveThatWouldBreakARuleSaysWhichKeyAndWhichRule) {
  const struct {
    const char* name;
    std::function<void(HeadlessWindow&)> enter;
    std::string text;
    std::string detail;
  } cases[] = {
      {"nothing ticked", [](HeadlessWindow&) {}, "Tick The Groups To Save!", ""},
      {"only the hidden monitor mode",
       [](HeadlessWindow& w) { w.SetChecked(IDC_CHK_MONITOR_MODE, true); },
       "Tick The Groups To Save!", ""},
      {"ten-digit device id",
       [](HeadlessWindow& w) {
         w.Type(IDC_EDIT_DEVICE_ID, "1234567890");
         w.SetChecked(IDC_CHK_DEVICE_ID, true);
       },
       "Save Settings Fail!",
       "settings.ini: [tracker] device_id = \"1234567890\": must be exactly 11 digits"},
      {"empty apn",
       [](HeadlessWindow& w) {
         w.Type(IDC_EDIT_APN, "");
         w.SetChecked(IDC_CHK_APN, true);
       },
       "Save Settings Fail!", "settings.ini: [tracker] apn = \"\": must be 1 to 94 characters"},
      {"dns port above 65535",
       [](HeadlessWindow& w) {
         w.Type(IDC_EDIT_DNS, "track.example.com");
         w.Type(IDC_EDIT_DNS_PORT, "65536");
         w.SetChecked(IDC_CHK_DNS, true);
       },
       "Save Settings Fail!",
       "settings.ini: [tracker] dns_port = \"65536\": must be a whole number from 0 to 65535"},
      {"several keys, in the file's order",
       [](HeadlessWindow& w) {
         // The DNS fields are entered before the password, but the password's line comes first:
         // the order follows the file, not the typing.
         w.Type(IDC_EDIT_DNS, "");
         w.Type(IDC_EDIT_DNS_PORT, "70000");
         w.SetChecked(IDC_CHK_DNS, true);
         w.Type(IDC_EDIT_DEVICE_PASSWORD, "12345");
         w.SetChecked(IDC_CHK_PASSWORD, true);
       },
       "Save Settings Fail!",
       "settings.ini: [tracker] device_password: must be exactly 6 characters\n"
       "settings.ini: [tracker] dns_name = \"\": must be 1 to 23 characters\n"
       "settings.ini: [tracker] dns_port = \"70000\": must be a whole number from 0 to 65535"},
      {"empty gprs password, never shown",
       [](HeadlessWindow& w) {
         w.Type(IDC_EDIT_GPRS_USER, "fleet");
         w.Type(IDC_EDIT_GPRS_PASS, "");
         w.SetChecked(IDC_CHK_GPRS_LOGIN, true);
       },
       "Save Settings Fail!", "settings.ini: [tracker] gprs_password: must not be empty"},
      {"a refused field: its prompt alone",
       [](HeadlessWindow& w) {
         // The interval's own box is not ticked. Its value of 3 still stops the save, because the
         // fields are read whether ticked or not.
         w.Type(IDC_EDIT_INTERVAL, "3");
         w.SetChecked(IDC_CHK_DEVICE_ID, true);
       },
       PromptUnsignedRange(5, 1440), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window and dialog for each case keep ticks, texts and messages of one case out of the
    // next. The fixture's port is shared, but no case opens it.
    HeadlessWindow fresh;
    ConfigDialog model(fresh, port, std::string(APP_NAME));
    model.OnInitDialog();
    c.enter(fresh);
    EXPECT_EQ(model.SettingsToSave("settings.ini"), std::nullopt);
    ASSERT_EQ(fresh.Messages().size(), 1u);
    EXPECT_EQ(fresh.Messages()[0].text, c.text);
    EXPECT_EQ(fresh.Messages()[0].detail, c.detail);
    EXPECT_EQ(fresh.Messages()[0].caption, APP_NAME);
  }
}

TEST_F(Settings, ALoadFillsTheNamedGroupsTicksExactlyThemAndLeavesTheOthersAsTyped) {
  window.Type(IDC_EDIT_APN, "typed, not yet read");
  window.SetAddress(IDC_IPADDR_SERVER, {10, 0, 0, 1});
  // None of these three groups is in the profile below, so the load has to clear their ticks, the
  // hidden monitor mode's included.
  Tick({IDC_CHK_APN, IDC_CHK_AUTH1, IDC_CHK_MONITOR_MODE});
  Profile profile;
  profile.deviceId = "12345678901";
  profile.protocol = TransmitProtocol::Udp;
  profile.authNumbers[1] = "";
  profile.dns = DnsServer{"a.example", 65535};

  ASSERT_TRUE(dialog.LoadSettings(Read(profile)));
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(window.GetText(IDC_EDIT_DEVICE_ID), "12345678901");
  EXPECT_EQ(window.ComboSelectedIndex(IDC_COMBO_PROTOCOL), 1);
  EXPECT_EQ(window.GetText(IDC_EDIT_DNS), "a.example");
  EXPECT_EQ(window.GetText(IDC_EDIT_DNS_PORT), "65535");
  EXPECT_EQ(window.GetText(IDC_EDIT_APN), "typed, not yet read");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(window.GetAddress(IDC_IPADDR_SERVER), (Ipv4Octets{10, 0, 0, 1}));
  for (const ControlId check :
       {IDC_CHK_DEVICE_ID, IDC_CHK_ADDR_PORT, IDC_CHK_INTERVAL, IDC_CHK_MONITOR_MODE, IDC_CHK_APN,
        IDC_CHK_GPRS_LOGIN, IDC_CHK_TIMEZONE, IDC_CHK_PROTOCOL, IDC_CHK_PASSWORD, IDC_CHK_AUTH1,
        IDC_CHK_AUTH2, IDC_CHK_AUTH3, IDC_CHK_DNS}) {
    // The three authorised numbers count one by one: only the second was assigned, so only its box
    // is ticked.
    const bool named = check == IDC_CHK_DEVICE_ID || check == IDC_CHK_PROTOCOL ||
                       check == IDC_CHK_AUTH2 || check == IDC_CHK_DNS;
    EXPECT_EQ(window.IsChecked(check), named) << check;
  }

  // What was loaded is what a save gives back.
  for (const Profile& loaded : {EveryGroup(), SomeGroups()}) {
    // The smaller profile is loaded over the full one in the same window. If a load left earlier
    // ticks standing, the second save would return groups that were not in the profile.
    ASSERT_TRUE(dialog.LoadSettings(Read(loaded)));
    EXPECT_EQ(Save(), loaded);
  }
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(Settings, ARefusedFileLoadsNothingAndListsItsRefusals) {
  // The profile part stays empty and the errors alone mark the refusal.
  const ProfileResult refused{
      {},
      {"a.ini: [tracker] device_id = \"1234567890\": must be exactly 11 digits",
       "a.ini: [tracker] dns_port = \"70000\": must be a whole number from 0 to 65535"}};
  EXPECT_FALSE(dialog.LoadSettings(refused));
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "Load Settings Fail!");
  EXPECT_EQ(window.Messages()[0].detail, refused.errors[0] + "\n" + refused.errors[1]);
  // The default ID and the clear box show that the window was not touched.
  EXPECT_EQ(window.GetText(IDC_EDIT_DEVICE_ID), build_settings::DEFAULT_DEVICE_ID);
  EXPECT_FALSE(window.IsChecked(IDC_CHK_DEVICE_ID));
}

struct NamedProfile {
  const char* name;
  Profile profile;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NamedProfile. Without it a failure would print the parameter as raw bytes.
void PrintTo(const NamedProfile& named, std::ostream* out) {
  *out << named.name;
}

// Settings already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SetAllAfterALoad : public Settings, public ::testing::WithParamInterface<NamedProfile> {};

TEST_P(SetAllAfterALoad, SendsTheProfilesStepsInOrder) {
  OpenPort();
  AnswerLikeATracker();
  const Profile& profile = GetParam().profile;
  ASSERT_TRUE(dialog.LoadSettings(Read(profile)));
  Click(IDC_BTN_SET_ALL);
  // This is time on the window's own clock, enough for the batch to finish; the answering tracker
  // keeps it from waiting for retransmissions.
  window.Advance(std::chrono::seconds(10));

  // The expected frames come from the profile's own steps rather than fixed bytes, so the test
  // holds the window's batch and StepsFor to the same frames in the same order. A retransmission
  // would show up as an extra write.
  const auto steps = StepsFor(profile);
  ASSERT_TRUE(steps);
  std::vector<Bytes> expected;
  for (const ProfileStep& step : *steps) {
    const auto view = step.frame.View();
    expected.emplace_back(view.begin(), view.end());
  }
  EXPECT_EQ(port.Writes(), expected);
  EXPECT_EQ(LastLogLine(), "All Selected Set OK.");
  EXPECT_TRUE(window.Messages().empty());
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Profiles, SetAllAfterALoad,
                         ::testing::Values(NamedProfile{"EveryGroup", EveryGroup()},
                                           NamedProfile{"SomeGroups", SomeGroups()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvel::testing
