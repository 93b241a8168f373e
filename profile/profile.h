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

// True when at least one group is present.
bool NamesAnyGroup(const Profile& profile);

// The one section of a profile file, and its keys in the order they are written.
inline constexpr std::string_view PROFILE_SECTION = "tracker";
// clang-format off
inline constexpr std::array<std::string_view, 16> PROFILE_KEYS = {
    "device_id",
    "server_ip",
    "server_port",
    "data_interval",
    "start_time",
    "apn",
    "gprs_user",
    "gprs_password",
    "time_zone",
    "protocol",
    "device_password",
    "auth_number_1",
    "auth_number_2",
    "auth_number_3",
    "dns_name",
    "dns_port",
};
// clang-format on

}  // namespace corvel
