// Who may look at the board. On the loopback address anyone on this machine may; on any other
// address only a browser that presents the access key: once in the address (?key=HEX, as the
// start line prints it), which earns it a cookie, then by that cookie. Without it every path
// answers 403 and nothing else. The key is compared in constant time and never written anywhere
// but into that cookie.
//
//   Judge(access, query's key, Cookie header) ─► Open | OpenWithCookie (Set-Cookie: CookieHeader)
//                                             └► Forbidden
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

inline constexpr std::string_view ACCESS_KEY_COOKIE = "corvel_board_key";
inline constexpr std::string_view ACCESS_KEY_PARAMETER = "key";

struct BoardAccess {
  std::optional<std::string> key;  // the key as text (hex); none: open to whoever reaches it
  bool secure = false;             // served over TLS: the cookie is sent over TLS only
};

enum class AccessVerdict { Open, OpenWithCookie, Forbidden };

// `queryKey`: the address's key= parameter, if any; `cookies`: the request's Cookie header.
AccessVerdict Judge(const BoardAccess& access, std::optional<std::string_view> queryKey,
                    std::string_view cookies);

// The Set-Cookie header's value that keeps the key in the browser: HttpOnly, SameSite=Strict,
// for every path, Secure over TLS.
std::string CookieHeader(const BoardAccess& access);

// The value of cookie `name` in a Cookie header ("a=1; b=2"), if it is there.
std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name);

// Equal texts, in a time that depends on their lengths only.
bool SameKey(std::string_view given, std::string_view key);

}  // namespace corvel
