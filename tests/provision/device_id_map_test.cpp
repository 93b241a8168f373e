/*
 * Checks the parser that reads a text of IMEI and device ID pairs into a map, and the two checks
 * that decide where a device ID may come from. The parser gathers its refusals as finished
 * messages with file name and line number, and hands out no pairs once there is a single refusal.
 * The two checks take a profile along with what is known about the map and the trackers, and
 * return a message to refuse or nullopt to go ahead.
 */
#include "session/device_id_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

TEST(DeviceIdMap, ReadsLinesAsSpreadsheetsWriteThem) {
  const std::string text =
      "\xEF\xBB\xBFIMEI, Device ID\r\n"
      "356938035643809,80571924603\r\n"
      "\r\n"
      "  356938035643810 ,\t80571924604  \r\n"
      "\"356938035643811\",\"80571924605\"";
  const DeviceIdMapResult result = ParseDeviceIdMap("ids.csv", text);
  // The message is evaluated only on failure, so front() is not called on an empty list when
  // parsing succeeds.
  ASSERT_TRUE(result.Ok()) << result.errors.front();
  EXPECT_EQ(result.deviceIds, (DeviceIdMap{{"356938035643809", "80571924603"},
                                           {"356938035643810", "80571924604"},
                                           {"356938035643811", "80571924605"}}));
}

TEST(DeviceIdMap, RefusesEachBadLineByNumber) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"imei,device_id\n35693803564380,80571924603\n",
       {R"(ids.csv:2: IMEI "35693803564380": must be exactly 15 digits)"}},
      {"356938035643809,805719246031\n",
       {R"(ids.csv:1: device ID "805719246031": must be exactly 11 digits)"}},
      {"35693803564380x,8057192460\n",
       {R"(ids.csv:1: IMEI "35693803564380x": must be exactly 15 digits)",
        R"(ids.csv:1: device ID "8057192460": must be exactly 11 digits)"}},
      {"356938035643809;80571924603\n", {"ids.csv:1: expected two fields, imei,device_id"}},
      {"356938035643809,80571924603,x\n", {"ids.csv:1: expected two fields, imei,device_id"}},
      // A header is the first line only; later it is a line like any other.
      {"356938035643809,80571924603\nimei,device_id\n",
       {R"(ids.csv:2: IMEI "imei": must be exactly 15 digits)",
        R"(ids.csv:2: device ID "device_id": must be exactly 11 digits)"}},
      {"356938035643809,80571924603\n\n356938035643809,80571924604\n",
       {"ids.csv:3: IMEI 356938035643809: given again (first on line 1)"}},
      {"356938035643809,80571924603\n356938035643810,80571924603\n",
       {"ids.csv:2: device ID 80571924603: given again (first on line 1)"}},
      {"imei,device_id\n", {"ids.csv: names no tracker: no imei,device_id line"}},
      {"", {"ids.csv: names no tracker: no imei,device_id line"}},
      {"\x1b[2J,1\n",
       {R"(ids.csv:1: IMEI "\x1B[2J": must be exactly 15 digits)",
        R"(ids.csv:1: device ID "1": must be exactly 11 digits)"}},
  };
  for (const auto& [text, errors] : cases) {
    const DeviceIdMapResult result = ParseDeviceIdMap("ids.csv", text);
    EXPECT_EQ(result.errors, errors) << text;
    // Holds even where an earlier line was good, as in the duplicate cases: a partly read map is
    // not handed out.
    EXPECT_TRUE(result.deviceIds.empty()) << text;
  }
}

// Each of the 25 lines breaks both field rules, which makes 50 refusals: the first 10 are kept and
// an eleventh entry counts the other 40.
TEST(DeviceIdMap, LongListsOfRefusalsAreCut) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "x,y\n";
  const DeviceIdMapResult result = ParseDeviceIdMap("ids.csv", text);
  ASSERT_EQ(result.errors.size(), 11u);
  EXPECT_EQ(result.errors.back(), "ids.csv: 40 more refusals not shown");
}

// A device ID in both places is refused even if the two would agree. A profile without settings
// passes beside a map, because the map then supplies something to send.
TEST(CheckDeviceIdSources, OneSourceOfDeviceIdsAndSomethingToSend) {
  Profile withId;
  withId.deviceId = "80571924603";
  Profile withApn;
  withApn.apn = "internet";
  const Profile empty;

  EXPECT_EQ(CheckDeviceIdSources("p.ini", withId, "ids.csv"),
            "p.ini: [tracker] device_id: cannot be used together with --device-ids ids.csv, which "
            "gives each tracker its own device ID");
  EXPECT_EQ(
      CheckDeviceIdSources("p.ini", empty, ""),
      "p.ini: names no setting: [tracker] holds none of the keys (device_id, server_ip, ...), "
      "so there is nothing to send");
  EXPECT_EQ(CheckDeviceIdSources("p.ini", withId, ""), std::nullopt);
  EXPECT_EQ(CheckDeviceIdSources("p.ini", withApn, "ids.csv"), std::nullopt);
  EXPECT_EQ(CheckDeviceIdSources("p.ini", empty, "ids.csv"), std::nullopt);
}

TEST(CheckSharedDeviceId, AProfilesDeviceIdGoesToOneTrackerUnlessEveryOneMustHaveIt) {
  Profile withId;
  withId.deviceId = "80571924603";
  Profile withApn;
  withApn.apn = "internet";
  const std::string refusal =
      "p.ini: the profile's device_id would go to every tracker: use --device-ids FILE, or "
      "--same-device-id if every tracker must have it";
  struct Case {
    const char* name;
    // A reference, so the profiles must be named objects that outlive the table.
    const Profile& profile;
    DeviceIdReach reach;
    bool refused;
  };
  // Refusal needs a device_id in the profile and several trackers, with neither a map nor the wish
  // for a shared ID; each later row changes one of these and must pass.
  const Case cases[] = {
      {"several trackers, nothing said", withId, {.manyTrackers = true}, true},
      {"one tracker", withId, {}, false},
      {"several trackers, the same ID wanted",
       withId,
       {.manyTrackers = true, .sameIdWanted = true},
       false},
      // The map's clash with the profile is CheckDeviceIdSources' to say, in its own words.
      {"several trackers, a map", withId, {.mapGiven = true, .manyTrackers = true}, false},
      {"no device_id in the profile", withApn, {.manyTrackers = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto said = CheckSharedDeviceId("p.ini", c.profile, c.reach);
    // The explicit optional gives both branches of the conditional a common type; a plain string
    // and nullopt have none.
    EXPECT_EQ(said, c.refused ? std::optional<std::string>(refusal) : std::nullopt);
  }
}

}  // namespace
}  // namespace corvel
