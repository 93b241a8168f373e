/*
 * Turns the operator's text into a ListenAddress, tells whether that address is loopback, and
 * writes it back as text. Parsing splits host from port, checks the host's form by hand without
 * looking up a name, and stores it in lower case without brackets. The loopback test compares
 * plain strings, so it relies on that stored form. The IPv4 check hands back the first octet,
 * which serves validation and the loopback test alike.
 */
#include "board/listen_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace corvel {
namespace {

// Empty text fails here, so an empty octet needs no check of its own. The cast to unsigned char
// matters because the ctype functions are undefined for negative char values.
bool AllOf(std::string_view text, int (*is)(int)) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [is](char c) { return is(static_cast<unsigned char>(c)) != 0; });
}

// Four decimal octets, each 0-255 without leading zeros; the first one.
std::optional<unsigned> Ipv4FirstOctet(std::string_view text) {
  std::optional<unsigned> first;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    // The first three parts must have a dot after them and the last must not: "1.2.3" fails at its
    // third part, "1.2.3.4.5" at its fourth.
    if ((part < 3) != (dot != std::string_view::npos)) return std::nullopt;
    const std::string_view octet = text.substr(0, dot);
    if (!AllOf(octet, isdigit) || octet.size() > 3 || (octet.size() > 1 && octet[0] == '0')) {
      return std::nullopt;
    }
    unsigned value = 0;
    // At most three digits get this far, so the number cannot overflow and the result needs no
    // check.
    std::from_chars(octet.data(), octet.data() + octet.size(), value);
    if (value > 255) return std::nullopt;
    if (!first) first = value;
    text = part < 3 ? text.substr(dot + 1) : std::string_view();
  }
  return first;
}

bool IsIpv4(std::string_view text) {
  return Ipv4FirstOctet(text).has_value();
}

// Hex groups and colons, at most one "::", optionally ending in an IPv4 address.
bool IsIpv6(std::string_view text) {
  if (text.size() < 2 || text.find(':') == std::string_view::npos) return false;
  const std::size_t lastColon = text.rfind(':');
  std::string_view groups = text;
  int extra = 0;
  if (text.find('.') != std::string_view::npos) {
    if (!IsIpv4(text.substr(lastColon + 1))) return false;
    groups = text.substr(0, lastColon + 1);
    extra = 2;
  }
  const std::size_t doubled = groups.find("::");
  // Searching from one character further on also catches ":::", whose last two colons form a
  // second "::".
  if (doubled != std::string_view::npos && groups.find("::", doubled + 1) != std::string_view::npos) {
    return false;
  }
  int count = extra;
  std::size_t start = 0;
  while (start <= groups.size()) {
    // For the last group find gives npos, which min turns into the end of the text; start then
    // steps past the size and the loop ends.
    const std::size_t colon = std::min(groups.find(':', start), groups.size());
    const std::string_view group = groups.substr(start, colon - start);
    if (!group.empty()) {
      if (group.size() > 4 || !AllOf(group, isxdigit)) return false;
      ++count;
    }
    start = colon + 1;
  }
  return doubled != std::string_view::npos ? count <= 7 : count == 8;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string& error) {
  const auto refuse = [&](const std::string& why) -> std::optional<ListenAddress> {
    error = "--listen " + std::string(text) + ": " + why;
    return std::nullopt;
  };
  std::string_view host;
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // When "]" is the last character the substr is empty, so "[::1]" without a port is refused
    // here.
    if (close == std::string_view::npos || text.substr(close + 1, 1) != ":") {
      return refuse("an IPv6 address is written [ADDR]:PORT");
    }
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    if (!IsIpv6(host)) return refuse("not an IPv6 address");
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return refuse("give ADDR:PORT");
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // "::1:8470" splits into "::1" and "8470"; the colon left in the host shows an IPv6 address
    // without brackets.
    if (host.find(':') != std::string_view::npos) return refuse("an IPv6 address is written [ADDR]:PORT");
    if (!IsIpv4(host) && Lower(host) != "localhost") {
      return refuse("not an IPv4 address, [IPv6] address or localhost");
    }
  }
  int number = 0;
  const auto [end, result] = std::from_chars(port.data(), port.data() + port.size(), number);
  // from_chars stops at the first character that does not fit, so "80x" is caught by comparing
  // end, and a number too large for int by result.
  if (port.empty() || result != std::errc() || end != port.data() + port.size() || number < 1 ||
      number > 65535 || !AllOf(port, isdigit)) {
    return refuse("the port is a number from 1 to 65535");
  }
  return ListenAddress{Lower(host), number};
}

bool IsLoopback(const ListenAddress& address) {
  const std::string& host = address.host;
  if (host == "localhost" || host == "::1" || host == "0:0:0:0:0:0:0:1") return true;
  std::string_view v4 = host;
  for (const std::string_view mapped : {"::ffff:", "0:0:0:0:0:ffff:"}) {
    if (v4.starts_with(mapped)) v4.remove_prefix(mapped.size());
  }
  const std::optional<unsigned> first = IsIpv4(v4) ? Ipv4FirstOctet(v4) : std::nullopt;
  // An empty optional compares unequal to 127, so a host that is not IPv4 gives false.
  return first == 127u;
}

std::string AddressText(const ListenAddress& address) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace corvel
