/*
 * Reads a host's text by hand into numbers, IPv4 octets or IPv6 groups, and answers from those
 * numbers whether it is an IPv6 literal and whether it means this machine. Nothing is resolved: a
 * name other than localhost fits neither form and counts as another machine. Ipv6Groups cuts the
 * text at "::" and gives each side to ReadGroups, which turns to Ipv4Octets for a dotted tail.
 */
#include "history/server_host.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace corvel {
namespace {

using Ipv4 = std::array<int, 4>;
using Ipv6 = std::array<int, 8>;

// Decimal octets without leading zeros: other spellings (octal, short forms) are not taken for
// this machine, so they cost a warning at worst.
std::optional<Ipv4> Ipv4Octets(QStringView text) {
  const QList<QStringView> pieces = text.split(u'.');
  if (pieces.size() != 4) return std::nullopt;
  Ipv4 octets{};
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const QStringView piece = pieces[i];
    // Three digits at most keep value at 999 or less before the range check. "0" passes, "010"
    // does not.
    if (piece.isEmpty() || piece.size() > 3 || (piece.size() > 1 && piece[0] == u'0')) {
      return std::nullopt;
    }
    int value = 0;
    for (const QChar c : piece) {
      if (c < u'0' || c > u'9') return std::nullopt;
      value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255) return std::nullopt;
    octets[static_cast<std::size_t>(i)] = value;
  }
  return octets;
}

std::optional<int> HexGroup(QStringView text) {
  if (text.isEmpty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// The groups of one side of "::"; an IPv4 tail only where the address ends.
bool ReadGroups(QStringView side, bool endsAddress, std::vector<int>& groups) {
  // An empty side is normal next to "::", as in "::1". An empty piece inside a side, as in "1:",
  // fails in HexGroup.
  if (side.isEmpty()) return true;
  const QList<QStringView> pieces = side.split(u':');
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (endsAddress && i == pieces.size() - 1 && pieces[i].contains(u'.')) {
      const auto tail = Ipv4Octets(pieces[i]);
      if (!tail) return false;
      groups.push_back((*tail)[0] * 256 + (*tail)[1]);
      groups.push_back((*tail)[2] * 256 + (*tail)[3]);
      continue;
    }
    const auto group = HexGroup(pieces[i]);
    if (!group) return false;
    groups.push_back(*group);
  }
  return true;
}

std::optional<Ipv6> Ipv6Groups(QStringView text) {
  const qsizetype gap = text.indexOf(u"::");
  // Searching from gap + 1 also finds an overlapping pair, so ":::" is refused like "1::2::3".
  if (gap >= 0 && text.indexOf(u"::", gap + 1) >= 0) return std::nullopt;
  std::vector<int> before;
  std::vector<int> after;
  // Without "::" all eight groups must be written. With it seven are the limit, so it stands for
  // at least one zero group.
  if (gap < 0) {
    if (!ReadGroups(text, true, before) || before.size() != 8) return std::nullopt;
  } else if (!ReadGroups(text.left(gap), false, before) ||
             !ReadGroups(text.mid(gap + 2), true, after) || before.size() + after.size() > 7) {
    return std::nullopt;
  }
  Ipv6 address{};
  std::copy(before.begin(), before.end(), address.begin());
  // Filled from the end backwards, so the zeros between the two sides are the gap: "fe80::1:2"
  // puts 2 in the last group and 1 in the one before it.
  std::copy(after.rbegin(), after.rend(), address.rbegin());
  return address;
}

}  // namespace

bool IsIpv6Literal(QStringView host) {
  return Ipv6Groups(host).has_value();
}

bool IsThisMachine(QStringView host) {
  if (host.isEmpty() || host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
  if (const auto v4 = Ipv4Octets(host)) return (*v4)[0] == 127;
  const auto v6 = Ipv6Groups(host);
  // Comparing groups, not text, makes "::1" and "0:0:0:0:0:0:0:1" the same host.
  return v6 && *v6 == Ipv6{0, 0, 0, 0, 0, 0, 0, 1};
}

}  // namespace corvel
