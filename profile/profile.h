// A profile: the settings one tracker is given, group by group. corvel-provision sends it to
// every tracker; the window saves its ticked groups as one and loads one back. An absent group
// is not sent. Texts are byte strings, one Latin-1 character a byte, exactly as on the wire.
//
// What each group is (its keys, rules, frame) is one row of the groups table
// (profile/settings_groups.h); this file holds the values and their limits.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/commands.h"

namespace corvel {

// The groups of settings, in the order "Set All Select" sends them.
enum class SettingsGroup : std::uint8_t {
  DeviceId,
  AddrPort,
  Interval,
  MonitorMode,
  Apn,
  GprsLogin,
  TimeZone,
  Protocol,
  Password,
  Auth1,
  Auth2,
  Auth3,
  Dns,
};
inline constexpr std::size_t SETTINGS_GROUP_COUNT =
    static_cast<std::size_t>(SettingsGroup::Dns) + 1;  // the last + 1

// Which groups are ticked: the window's thirteen check boxes as one value.
class SettingsGroupSet {
 public:
  bool Contains(SettingsGroup group) const { return bits.test(Index(group)); }
  void Set(SettingsGroup group, bool on) { bits.set(Index(group), on); }
  bool Empty() const { return bits.none(); }

 private:
  static std::size_t Index(SettingsGroup group) { return static_cast<std::size_t>(group); }
  std::bitset<SETTINGS_GROUP_COUNT> bits;
};

// The ranges of the numbers a group carries, stated once: the profile rules refuse a value
// outside them, and the window's data exchange prompts with the same numbers. Text lengths are
// what a frame carries (protocol/commands.h).
template <typename Number>
struct ValueRange {
  Number min;
  Number max;
};
inline constexpr ValueRange<std::uint32_t> PORT_RANGE{0, PORT_NUMBER_MAX};
inline constexpr ValueRange<std::uint32_t> DATA_INTERVAL_RANGE{5, 1440};  // minutes
inline constexpr ValueRange<std::uint32_t> START_TIME_RANGE{0, 1439};     // minute of the day
inline constexpr ValueRange<float> TIME_ZONE_RANGE{-12.0f, 12.0f};        // hours

struct ServerAddress {
  Ipv4Octets ip{};
  std::uint16_t port = 0;
  bool operator==(const ServerAddress&) const = default;
};

struct DataInterval {
  std::uint32_t minutes = 0;
  std::uint32_t startTime = 0;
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

// The one section of a profile file.
inline constexpr std::string_view PROFILE_SECTION = "tracker";

}  // namespace corvel
