// Which slot owns which device, and how long an adapter that cannot be opened is given.
#include "station/slot_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/open_retry.h"

namespace corvel {
namespace {

// "+slot device" plugs, "-slot" unplugs; each with what the book answers: "owner", "dup of X",
// "ended" (the unplug ends the slot's session) or "-" (it ends none).
struct BookCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;  // action, expected answer
};

TEST(SlotBook, OwnersAndDuplicates) {
  const std::vector<BookCase> cases = {
      {"one slot plugged and pulled", {{"+a 1", "owner"}, {"-a", "ended"}}},
      {"a second name for a device is a duplicate",
       {{"+a 1", "owner"}, {"+b 1", "dup of a"}, {"-b", "-"}, {"-a", "ended"}}},
      {"the owner pulled first: the duplicate ends nothing and frees nothing",
       {{"+a 1", "owner"},
        {"+b 1", "dup of a"},
        {"-a", "ended"},
        {"+c 1", "owner"},
        {"-b", "-"},
        {"-c", "ended"}}},
      {"a device freed can be owned again",
       {{"+a 1", "owner"}, {"-a", "ended"}, {"+b 1", "owner"}}},
      {"the same name plugged again is a new tracker",
       {{"+a 1", "owner"}, {"+a 2", "owner"}, {"+b 1", "owner"}, {"-a", "ended"}}},
      {"an unknown slot pulled", {{"-z", "-"}}},
      {"two slots, two devices",
       {{"+a 1", "owner"}, {"+b 2", "owner"}, {"-a", "ended"}, {"-b", "ended"}}},
  };
  for (const BookCase& c : cases) {
    SCOPED_TRACE(c.name);
    SlotBook book;
    for (const auto& [action, expected] : c.steps) {
      const std::string slot = action.substr(1, action.find(' ', 1) - 1);
      std::string answer;
      if (action[0] == '+') {
        const auto owner = book.Plugged(slot, action.substr(action.find(' ') + 1));
        answer = owner ? "dup of " + *owner : "owner";
        EXPECT_EQ(book.Owns(slot), !owner) << action;
      } else {
        answer = book.Unplugged(slot) ? "ended" : "-";
        EXPECT_FALSE(book.Owns(slot)) << action;
      }
      EXPECT_EQ(answer, expected) << action;
    }
  }
}

TEST(OpenRetry, TriesEveryIntervalUntilTheLimitThenGivesUp) {
  using std::chrono::milliseconds;
  EXPECT_EQ(NextOpenTry(milliseconds(0)), OPEN_RETRY_EVERY);
  EXPECT_EQ(NextOpenTry(milliseconds(1950)), milliseconds(50));  // the last try on the limit
  EXPECT_EQ(NextOpenTry(OPEN_RETRY_FOR), std::nullopt);
  EXPECT_EQ(NextOpenTry(milliseconds(5000)), std::nullopt);
  // Tries at 0, 100, ... 2000: the adapter gets the whole two seconds, and no more.
  milliseconds at{0};
  int tries = 1;
  while (const auto wait = NextOpenTry(at)) {
    at += *wait;
    ++tries;
  }
  EXPECT_EQ(at, OPEN_RETRY_FOR);
  EXPECT_EQ(tries, 21);
}

}  // namespace
}  // namespace corvel
