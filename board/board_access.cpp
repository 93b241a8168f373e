/*
 * Decides whether a request may see the board, from the key in its address or the one in its
 * cookie. Judge draws on CookieValue and SameKey, and CookieHeader writes the cookie that a later
 * Judge reads back. No state is kept between calls.
 */
#include "board/board_access.h"

namespace corvel {

bool SameKey(std::string_view given, std::string_view key) {
  unsigned char difference = given.size() == key.size() ? 0 : 1;
  // Goes through the whole key with no early exit; a shorter text is filled up with zeros, its
  // length having already set `difference`.
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char g = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(g ^ key[i]);
  }
  return difference == 0;
}

// The first match wins, and the result points into `cookies`, which must outlive it.
std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
    while (pair.starts_with(' ') || pair.starts_with('\t')) pair.remove_prefix(1);
    while (pair.ends_with(' ') || pair.ends_with('\t')) pair.remove_suffix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return pair.substr(equals + 1);
    }
  }
  return std::nullopt;
}

AccessVerdict Judge(const BoardAccess& access, std::optional<std::string_view> queryKey,
                    std::string_view cookies) {
  if (!access.key) return AccessVerdict::Open;
  // A wrong key in the address is not final: a good cookie still opens the board.
  if (queryKey && SameKey(*queryKey, *access.key)) return AccessVerdict::OpenWithCookie;
  const std::optional<std::string_view> cookie = CookieValue(cookies, ACCESS_KEY_COOKIE);
  if (cookie && SameKey(*cookie, *access.key)) return AccessVerdict::Open;
  return AccessVerdict::Forbidden;
}

std::string CookieHeader(const BoardAccess& access) {
  std::string header = std::string(ACCESS_KEY_COOKIE) + "=" + access.key.value_or("") +
                       "; Path=/; HttpOnly; SameSite=Strict";
  if (access.secure) header += "; Secure";
  return header;
}

}  // namespace corvel
