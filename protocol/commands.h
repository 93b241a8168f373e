// Command codes of the tracker protocol and the payload encoders of each command.
// Every encoder returns nullopt rather than build a frame over FRAME_MAX bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/frame.h"

namespace corvel {

inline constexpr std::uint8_t CMD_DEVICE_ID = 0x01;
inline constexpr std::uint8_t CMD_SERVER_ADDR = 0x02;
inline constexpr std::uint8_t CMD_DATA_INTERVAL = 0x03;
inline constexpr std::uint8_t CMD_APN = 0xCB;
inline constexpr std::uint8_t CMD_GPRS_LOGIN = 0xCC;
inline constexpr std::uint8_t CMD_AUTH_NUMBER = 0xD1;
inline constexpr std::uint8_t CMD_PROTOCOL = 0xD2;
inline constexpr std::uint8_t CMD_TIME_ZONE = 0xD3;
inline constexpr std::uint8_t CMD_DEVICE_PASSWORD = 0xD4;
inline constexpr std::uint8_t CMD_READ_INFO = 0xE0;
inline constexpr std::uint8_t CMD_DNS = 0xE8;
inline constexpr std::uint8_t CMD_MONITOR_MODE = 0xE9;

// Sub-code of a Read Info reply that carries the IMEI.
inline constexpr std::uint8_t INFO_IMEI = 0xE1;
inline constexpr std::size_t IMEI_LENGTH = 15;
inline constexpr std::size_t DEVICE_ID_LENGTH = 11;
inline constexpr std::size_t DEVICE_PASSWORD_LENGTH = 6;
inline constexpr std::size_t AUTH_NUMBER_MAX = 17;
inline constexpr std::size_t DNS_NAME_MAX = 23;
// Ports (server, DNS) travel as two bytes.
inline constexpr std::uint32_t PORT_NUMBER_MAX = 65535;

// Longest texts whose frames still fit in FRAME_MAX.
inline constexpr std::size_t APN_MAX = PAYLOAD_MAX - 1;              // 94
inline constexpr std::size_t GPRS_LOGIN_TEXT_MAX = PAYLOAD_MAX - 2;  // 93, user + password

// How a reply confirms the command it answers.
enum class ReplyCheck : std::uint8_t {
  Code,      // its code alone
  Echo,      // its code, and its payload echoes the values sent
  ReadInfo,  // ends a Read Info exchange whatever it says, and may carry the IMEI
};

// One command of the protocol: its code, its name, how its reply is recognised, and the line the
// window logs for a confirming reply (Read Info's reply logs the IMEI instead), with whether the
// window refreshes its controls before and after that line.
struct CommandInfo {
  std::uint8_t code;
  std::string_view name;
  ReplyCheck check;
  std::string_view confirmedLine;
  bool refreshAround;
};

// Every code the tool sends, in the order of the protocol's table.
// clang-format off
inline constexpr std::array<CommandInfo, 12> COMMAND_CODES = {{
    {CMD_DEVICE_ID,       "CMD_DEVICE_ID",       ReplyCheck::Echo,     "Write Device ID Success.",            false},
    {CMD_SERVER_ADDR,     "CMD_SERVER_ADDR",     ReplyCheck::Echo,     "Write IP Addr And PORT Success.",     false},
    {CMD_DATA_INTERVAL,   "CMD_DATA_INTERVAL",   ReplyCheck::Echo,     "Set data interval Success.",          false},
    {CMD_APN,             "CMD_APN",             ReplyCheck::Code,     "Set GPRS APN OK.",                    true},
    {CMD_GPRS_LOGIN,      "CMD_GPRS_LOGIN",      ReplyCheck::Code,     "Set GPRS User Name and Password OK.", true},
    {CMD_AUTH_NUMBER,     "CMD_AUTH_NUMBER",     ReplyCheck::Code,     "Set Auth Number OK.",                 true},
    {CMD_PROTOCOL,        "CMD_PROTOCOL",        ReplyCheck::Code,     "Set Protocol OK.",                    true},
    {CMD_TIME_ZONE,       "CMD_TIME_ZONE",       ReplyCheck::Code,     "Set Time Zone OK.",                   true},
    {CMD_DEVICE_PASSWORD, "CMD_DEVICE_PASSWORD", ReplyCheck::Code,     "Set Device Password OK.",             false},
    {CMD_READ_INFO,       "CMD_READ_INFO",       ReplyCheck::ReadInfo, "",                                    false},
    {CMD_DNS,             "CMD_DNS",             ReplyCheck::Code,     "Set Server DNS and PORT OK.",         true},
    {CMD_MONITOR_MODE,    "CMD_MONITOR_MODE",    ReplyCheck::Code,     "Set Monitor Mode OK.",                true},
}};
// clang-format on

// The row of a known code, or null.
const CommandInfo* CommandOf(std::uint8_t code);

// Name of a known code, or empty.
std::string_view CommandName(std::uint8_t code);

using Ipv4Octets = std::array<std::uint8_t, 4>;

enum class MonitorMode : std::uint8_t { All = 0, Restrict = 1, Close = 2 };

// Texts are byte strings: one character is one byte on the wire.
std::optional<CommandFrame> EncodeDeviceId(std::string_view deviceId);  // first 11 bytes
std::optional<CommandFrame> EncodeServerAddr(const Ipv4Octets& ip, std::uint32_t port);
std::optional<CommandFrame> EncodeDataInterval(std::uint32_t minutes, std::uint32_t startTime);
std::optional<CommandFrame> EncodeReadInfo();
std::optional<CommandFrame> EncodeApn(std::string_view apn);
std::optional<CommandFrame> EncodeGprsLogin(std::string_view user, std::string_view password);
std::optional<CommandFrame> EncodeAuthNumber(std::uint8_t slot, std::string_view number);
std::optional<CommandFrame> EncodeProtocol(bool tcp);
std::optional<CommandFrame> EncodeTimeZone(float hours);
std::optional<CommandFrame> EncodeDevicePassword(std::string_view password);  // first 6 bytes
std::optional<CommandFrame> EncodeDns(std::string_view name, std::uint32_t port);
std::optional<CommandFrame> EncodeMonitorMode(MonitorMode mode);

// Half hours east of Greenwich, or 100 + half hours west; finer fractions are dropped.
std::uint8_t TimeZoneCode(float hours);

// High and low byte of the low 16 bits.
inline std::uint8_t HighByte(std::uint32_t v) {
  return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline std::uint8_t LowByte(std::uint32_t v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace corvel
