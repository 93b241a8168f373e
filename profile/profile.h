// A profile: the settings one tracker is given, group by group. corvel-provision sends it to
// every tracker; the window saves its ticked groups as one and loads one back. An absent group
// is not sent. Texts are byte strings, one Latin-1 character a byte, exactly as on the wire.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profile/settings_groups.h"
#include "protocol/commands.h"

namespace corvel {

struct ServerAddress {
  Ipv4Octets ip{};
  std::uint16_t port = 0;
  bool operator==(const ServerAddress&) const = default;
};

struct DataInterval {
  std::uint32_t minutes = 0;    // 5 to 1440
  std::uint32_t startTime = 0;  // minute of the day, 0 to 1439
  bool operator==(const DataInterval&) const = default;
};

struct GprsLogin {
  std::string user;
  std::string password;
  bool operator==(const GprsLogin&) const = default;
};

enum class TransmitProtocol : std::uint8_t { Tcp, Udp };

struct DnsServer {
  std::string name;
  std::uint16_t port = 0;
  bool operator==(const DnsServer&) const = default;
};

inline constexpr std::size_t AUTH_NUMBER_SLOTS = 3;

struct Profile {
  std::optional<std::string> deviceId;
  std::optional<ServerAddress> server;
  std::optional<DataInterval> dataInterval;
  std::optional<std::string> apn;
  std::optional<GprsLogin> gprsLogin;
  std::optional<float> timeZone;  // hours east of Greenwich
  std::optional<TransmitProtocol> protocol;
  std::optional<std::string> devicePassword;
  std::array<std::optional<std::string>, AUTH_NUMBER_SLOTS> authNumbers;
  std::optional<DnsServer> dns;
  bool operator==(const Profile&) const = default;
};

// True when the profile holds this group (never the monitor mode, which no profile holds).
bool HasGroup(const Profile& profile, SettingsGroup group);
// True when at least one group is present.
bool NamesAnyGroup(const Profile& profile);

// The one section of a profile file, and its keys in the order they are written: the groups'
// keys in batch order.
inline constexpr std::string_view PROFILE_SECTION = "tracker";
inline constexpr auto PROFILE_KEYS = [] {
  std::array<std::string_view, ProfileKeyCount()> keys{};
  std::size_t next = 0;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    for (const std::string_view key : row.keys) {
      if (!key.empty()) keys[next++] = key;
    }
  }
  return keys;
}();

// The keys in that order, comma separated, as messages and help texts list them.
std::string ProfileKeyList();

}  // namespace corvel
