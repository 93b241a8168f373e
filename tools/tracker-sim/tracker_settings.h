// What a tracker keeps: the values its commands set, decoded from their payloads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace corvel::sim {

struct TrackerSettings {
  std::string deviceId;
  std::array<std::uint8_t, 4> serverIp{};
  std::uint16_t serverPort = 0;
  std::uint16_t dataInterval = 0;
  std::uint16_t startTime = 0;
  std::string apn;
  std::string gprsUser;
  std::string gprsPassword;
  std::array<std::string, 3> authNumbers;
  std::uint8_t protocol = 0;      // 1 TCP, 2 UDP
  std::uint8_t timeZoneCode = 0;  // half hours, +100 when west
  std::string devicePassword;
  std::string dnsName;
  std::uint16_t dnsPort = 0;
  std::uint8_t monitorMode = 0;  // 0 all, 1 restrict, 2 close

  bool operator==(const TrackerSettings&) const = default;
};

// Stores what the command's payload says. False when the code carries no setting or the payload
// is too short to decode; the settings are then left as they were.
bool ApplyCommand(TrackerSettings& settings, std::uint8_t code,
                  std::span<const std::uint8_t> payload);

// One line for a console. Passwords show as "***" (or nothing when empty) unless showSecrets.
std::string FormatSettings(const TrackerSettings& settings, bool showSecrets);

}  // namespace corvel::sim
