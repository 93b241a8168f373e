/*
 * Checks the parts of the status board that can be judged without a network or a running clock:
 * the listen address, access by key or cookie, the stall rule and the view of the line. Times are
 * passed in as plain values, so every age and limit is exact. Step medians feed the stall rule and
 * the line view applies both, which is why the last test depends on the behaviour checked in the
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/board_access.h"
#include "board/line_state.h"
#include "board/stall_rule.h"
#include "board/listen_address.h"

namespace corvel {
namespace {

// An empty parsed value marks a text that must be refused; loopback is not looked at then.
struct AddressCase {
  const char* text;
  std::optional<ListenAddress> parsed;
  bool loopback;
};

TEST(ListenAddress, ReadsAddressesAndTellsTheLoopback) {
  const AddressCase cases[] = {
      {"127.0.0.1:8470", ListenAddress{"127.0.0.1", 8470}, true},
      {"127.8.9.10:1", ListenAddress{"127.8.9.10", 1}, true},
      {"localhost:8470", ListenAddress{"localhost", 8470}, true},
      {"LocalHost:8470", ListenAddress{"localhost", 8470}, true},
      {"[::1]:8470", ListenAddress{"::1", 8470}, true},
      {"[::ffff:127.0.0.1]:80", ListenAddress{"::ffff:127.0.0.1", 80}, true},
      {"0.0.0.0:8470", ListenAddress{"0.0.0.0", 8470}, false},
      {"192.168.1.20:65535", ListenAddress{"192.168.1.20", 65535}, false},
      {"[::]:8470", ListenAddress{"::", 8470}, false},
      {"[fe80::1:2]:8470", ListenAddress{"fe80::1:2", 8470}, false},
      {"[::ffff:10.0.0.1]:80", ListenAddress{"::ffff:10.0.0.1", 80}, false},
      // Refused: no port, a bad port, names, malformed addresses, IPv6 without brackets.
      {"127.0.0.1", std::nullopt, false},
      {"127.0.0.1:", std::nullopt, false},
      {"127.0.0.1:0", std::nullopt, false},
      {"127.0.0.1:65536", std::nullopt, false},
      {"127.0.0.1:+80", std::nullopt, false},
      {"127.0.0.1:80x", std::nullopt, false},
      {"board.example:8470", std::nullopt, false},
      {"127.0.0.01:8470", std::nullopt, false},
      {"127.0.0:8470", std::nullopt, false},
      {"127.0.0.1.5:8470", std::nullopt, false},
      {"256.0.0.1:8470", std::nullopt, false},
      {"::1:8470", std::nullopt, false},
      {"[::1]8470", std::nullopt, false},
      {"[1::2::3]:8470", std::nullopt, false},
      {"[12345::]:8470", std::nullopt, false},
      {":8470", std::nullopt, false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::optional<ListenAddress> parsed = ParseListenAddress(c.text, error);
    EXPECT_EQ(parsed, c.parsed);
    if (parsed) {
      EXPECT_EQ(IsLoopback(*parsed), c.loopback);
      EXPECT_TRUE(error.empty());
    } else {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test: the error names the option and the text as given, and the reason after it is left
      // open.
      EXPECT_EQ(error.rfind(std::string("--listen ") + c.text + ": ", 0), 0u) << error;
    }
  }
}

TEST(ListenAddress, IsWrittenAsABrowserTakesIt) {
  EXPECT_EQ(AddressText({"127.0.0.1", 8470}), "127.0.0.1:8470");
  // The brackets keep the address's own colons apart from the one before the port.
  EXPECT_EQ(AddressText({"::1", 8470}), "[::1]:8470");
}

// One repeated letter makes the shortened and the lengthened key below differ from this one in
// length alone.
const std::string KEY(64, 'a');

// An unset queryKey means that the address has no key, while an empty one means that a key was
// given without a value.
struct AccessCase {
  const char* what;
  std::optional<std::string> key;
  std::optional<std::string> queryKey;
  std::string cookies;
  AccessVerdict verdict;
};

// A key in the address gives OpenWithCookie, so that later requests can do without it; a matching
// cookie gives plain Open. Either one is enough, so a right cookie still opens the board when the
// address has a wrong key.
TEST(BoardAccess, OnlyTheKeyOpensAKeyedBoard) {
  const std::string cookie = "corvel_board_key=" + KEY;
  const AccessCase cases[] = {
      {"no key: open to all", std::nullopt, std::nullopt, "", AccessVerdict::Open},
      {"no key: a key given changes nothing", std::nullopt, KEY, "", AccessVerdict::Open},
      {"nothing presented", KEY, std::nullopt, "", AccessVerdict::Forbidden},
      {"the key in the address", KEY, KEY, "", AccessVerdict::OpenWithCookie},
      {"the cookie", KEY, std::nullopt, cookie, AccessVerdict::Open},
      {"the cookie among others", KEY, std::nullopt, "a=1; " + cookie + "; b=2", AccessVerdict::Open},
      {"a wrong key in the address", KEY, std::string(64, 'b'), "", AccessVerdict::Forbidden},
      {"the key's first half", KEY, KEY.substr(0, 32), "", AccessVerdict::Forbidden},
      {"the key and more", KEY, KEY + "a", "", AccessVerdict::Forbidden},
      {"an empty key= ", KEY, std::string(), "", AccessVerdict::Forbidden},
      {"a wrong cookie", KEY, std::nullopt, "corvel_board_key=" + std::string(64, 'b'),
       AccessVerdict::Forbidden},
      {"another cookie's value", KEY, std::nullopt, "other=" + KEY, AccessVerdict::Forbidden},
      {"a cookie named after ours", KEY, std::nullopt, "xcorvel_board_key=" + KEY,
       AccessVerdict::Forbidden},
      {"a wrong key beside the right cookie", KEY, std::string(64, 'b'), cookie,
       AccessVerdict::Open},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BoardAccess access{c.key, false};
    // The view points into the case table, which outlives the call.
    const std::optional<std::string_view> query =
        c.queryKey ? std::optional<std::string_view>(*c.queryKey) : std::nullopt;
    EXPECT_EQ(Judge(access, query, c.cookies), c.verdict);
  }
}

TEST(BoardAccess, TheCookieStaysWithThisSiteAndOutOfScripts) {
  // HttpOnly hides the cookie from scripts and SameSite=Strict keeps it off requests from other
  // sites. The second member adds Secure, which tells browsers to send it over HTTPS only.
  EXPECT_EQ(CookieHeader(BoardAccess{KEY, false}),
            "corvel_board_key=" + KEY + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(CookieHeader(BoardAccess{KEY, true}),
            "corvel_board_key=" + KEY + "; Path=/; HttpOnly; SameSite=Strict; Secure");
}

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(StallRule, AStepStallsPastThreeTimesItsMedianAndTenSeconds) {
  StepMedians medians;
  for (const int ms : {4000, 5000, 6000}) medians.Add("server_address", milliseconds(ms));
  // Sorted, these are 100, 200, 300 and 400, so the median is (200 + 300) / 2 = 250.
  for (const int ms : {100, 300, 200, 400}) medians.Add("read_info", milliseconds(ms));
  EXPECT_EQ(medians.Median("server_address"), milliseconds(5000));
  EXPECT_EQ(medians.Median("read_info"), milliseconds(250));  // the middle two's mean
  EXPECT_EQ(medians.Median("dns"), std::nullopt);

  // A step stalls once it is past the larger of three medians and 10 s. For server_address that is
  // 3 x 5000 = 15000 ms; for read_info 3 x 250 = 750 ms is too low, so 10000 ms counts. Reaching
  // the limit exactly is not a stall.
  const struct {
    const char* step;
    int running;
    bool stalled;
  } cases[] = {
      {"server_address", 15000, false},  // three times the median, not more
      {"server_address", 15001, true},
      {"read_info", 9000, false},  // well past three times 250 ms, but under 10 s
      {"read_info", 10000, false},
      {"read_info", 10001, true},
      {"dns", 600000, false},  // never timed: nothing to compare with
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.running));
    EXPECT_EQ(Stalled(medians, c.step, milliseconds(c.running)), c.stalled);
  }
}

TEST(LineView, SaysWhichStationsAreOnlineStoppedOfflineOrNeverSeen) {
  // A fixed moment makes each station's silence exactly the number of seconds given.
  const WallTime now = WallTime(std::chrono::hours(500'000));
  const auto station = [&](const char* name, seconds quiet, bool stopped) {
    StationLive live;
    live.station = name;
    live.lastSeen = now - quiet;
    live.stopped = stopped;
    return live;
  };
  // bench-2 stands before bench-1 to show that the view sorts by name. 15 s of silence still
  // counts as online and 16 s does not. A stopped station reads as stopped however long it has
  // been quiet, here 400 s.
  const std::vector<StationLive> live = {
      station("bench-2", seconds(5), false),
      station("bench-1", seconds(15), false),
      station("bench-3", seconds(16), false),
      station("bench-4", seconds(240), false),
      station("bench-5", seconds(400), true),
      station("bench-6", std::chrono::hours(25), false),
  };
  const StepMedians none;
  const LineView seen = ViewOfLine(live, std::nullopt, none, now);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const StationView& view : seen.stations) shown.emplace_back(view.station, view.statusText);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"bench-1", "online"},
      {"bench-2", "online"},
      {"bench-3", "offline for 16 s"},
      {"bench-4", "offline for 4 min"},
      {"bench-5", "stopped"},
  };
  EXPECT_EQ(shown, expected);  // bench-6, not seen for a day, is left out

  // With a list, exactly the named stations appear: bench-6 despite its day of silence and bench-9
  // without any record, while bench-1 is left out although it is online.
  const LineView listed =
      ViewOfLine(live, std::vector<std::string>{"bench-6", "bench-9", "bench-2"}, none, now);
  shown.clear();
  for (const StationView& view : listed.stations) shown.emplace_back(view.station, view.statusText);
  const std::vector<std::pair<std::string, std::string>> listedExpected = {
      {"bench-2", "online"},
      {"bench-6", "offline for 25 h 0 min"},
      {"bench-9", "not seen"},
  };
  EXPECT_EQ(shown, listedExpected);
  EXPECT_EQ(listed.stations[2].status, StationStatus::NotSeen);
}

TEST(LineView, ReadsTheSlotStatesInTheWordsTheStationsPublish) {
  for (const SlotState state : {SlotState::Empty, SlotState::Working, SlotState::Configured,
                                SlotState::Failed, SlotState::Skipped}) {
    // Going to the word and back catches a state whose name is written one way and read another.
    EXPECT_EQ(SlotStateNamed(LivePhaseName(state)), state) << LivePhaseName(state);
  }
  // An unknown word falls back to Empty instead of failing.
  EXPECT_EQ(SlotStateNamed("exploded"), SlotState::Empty);
}

TEST(LineView, CountsTheStalledStepsOfWorkingSlotsOnOnlineStations) {
  const WallTime now = WallTime(std::chrono::hours(500'000));
  StepMedians medians;
  // Three times 2 s is only 6 s, so the 10 s minimum decides below: 11 s is a stall and 9 s is
  // not.
  medians.Add("apn", milliseconds(2000));
  const auto slot = [&](const char* name, SlotState state, seconds inStep) {
    SlotLive live;
    live.slot = name;
    live.state = state;
    live.step = "apn";
    live.stepStarted = now - inStep;
    return live;
  };
  StationLive online;
  online.station = "bench-1";
  online.lastSeen = now;
  online.slotRows = {slot("1", SlotState::Working, seconds(11)), slot("2", SlotState::Working, seconds(9)),
                  slot("3", SlotState::Failed, seconds(60))};
  // It has the same slots, including the one 11 s into its step, but 60 s of silence puts the
  // station offline.
  StationLive silent = online;
  silent.station = "bench-2";
  silent.lastSeen = now - seconds(60);

  const LineView line = ViewOfLine({online, silent}, std::nullopt, medians, now);
  // Only slot 1 of bench-1 counts: slot 2 is under the limit, slot 3 is not working and bench-2 is
  // offline.
  EXPECT_EQ(line.stalls, 1);
  // The indexing below needs both stations, so the test stops here if one is absent.
  ASSERT_EQ(line.stations.size(), 2u);
  EXPECT_TRUE(line.stations[0].tiles[0].stalled);
  EXPECT_EQ(line.stations[0].tiles[0].inStep, milliseconds(11000));
  EXPECT_FALSE(line.stations[0].tiles[1].stalled);
  EXPECT_FALSE(line.stations[0].tiles[2].inStep);  // not working: no step running
  EXPECT_FALSE(line.stations[1].tiles[0].stalled);  // its station is silent
}

}  // namespace
}  // namespace corvel
