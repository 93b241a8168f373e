// The host of a PostgreSQL DB string: its IPv6 literals (written between brackets in the string)
// and whether a host is this machine, whose connections never cross a network.
#pragma once

#include <QStringView>

namespace corvel {

// `host` (without its brackets) is an IPv6 address written out: groups of hex digits, one "::" at
// most, an IPv4 tail allowed.
bool IsIpv6Literal(QStringView host);

// localhost, 127.0.0.0/8, ::1, or no host at all (libpq's Unix socket).
bool IsThisMachine(QStringView host);

}  // namespace corvel
