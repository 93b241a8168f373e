// Where the board listens: "ADDR:PORT" as the operator gives it (--listen), an IPv6 address in
// brackets ("[::1]:8470"). Whether the address is this machine's loopback decides who may look
// without a key: only the loopback is open without one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

struct ListenAddress {
  std::string host;  // an IPv4 or IPv6 address (without brackets), or "localhost"
  int port = 0;
  bool operator==(const ListenAddress&) const = default;
};

inline constexpr int DEFAULT_BOARD_PORT = 8470;
inline const ListenAddress DEFAULT_LISTEN_ADDRESS{"127.0.0.1", DEFAULT_BOARD_PORT};

// The address, or nullopt with the reason (one line, without the program's name). Only numeric
// addresses and "localhost": a name that resolves elsewhere would change who may look.
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string& error);

// 127.0.0.0/8, ::1, ::ffff:127.x.y.z and "localhost".
bool IsLoopback(const ListenAddress& address);

// As a browser's address bar takes it: brackets around an IPv6 address.
std::string AddressText(const ListenAddress& address);

}  // namespace corvel
