#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/board_access.h"
#include "board/listen_address.h"

namespace corvel {
namespace {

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
      EXPECT_EQ(error.rfind(std::string("--listen ") + c.text + ": ", 0), 0u) << error;
    }
  }
}

TEST(ListenAddress, IsWrittenAsABrowserTakesIt) {
  EXPECT_EQ(AddressText({"127.0.0.1", 8470}), "127.0.0.1:8470");
  EXPECT_EQ(AddressText({"::1", 8470}), "[::1]:8470");
}

const std::string KEY(64, 'a');

struct AccessCase {
  const char* what;
  std::optional<std::string> key;
  std::optional<std::string> queryKey;
  std::string cookies;
  AccessVerdict verdict;
};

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
    const std::optional<std::string_view> query =
        c.queryKey ? std::optional<std::string_view>(*c.queryKey) : std::nullopt;
    EXPECT_EQ(Judge(access, query, c.cookies), c.verdict);
  }
}

TEST(BoardAccess, TheCookieStaysWithThisSiteAndOutOfScripts) {
  EXPECT_EQ(CookieHeader(BoardAccess{KEY, false}),
            "corvel_board_key=" + KEY + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(CookieHeader(BoardAccess{KEY, true}),
            "corvel_board_key=" + KEY + "; Path=/; HttpOnly; SameSite=Strict; Secure");
}

}  // namespace
}  // namespace corvel
