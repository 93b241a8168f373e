/*
 * Looks commands up by code and encodes each command into a frame. An encoder gathers its payload
 * in a byte vector, and Build passes it to BuildCommandFrame, which adds the start pair, length
 * and checksum and refuses a payload over PAYLOAD_MAX. Encoders with counted texts check the
 * length first, because a count is a single byte. Ranges and characters are otherwise the caller's
 * to check.
 */
#include "protocol/commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

void AppendText(Bytes& out, std::string_view text) {
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// Port 8080 (0x1F90) goes out as 0x1F 0x90; bits above the low 16 are dropped.
void AppendWord(Bytes& out, std::uint32_t value) {
  out.push_back(HighByte(value));
  out.push_back(LowByte(value));
}

// A count byte in front of a text; only reached with texts that fit a frame.
void AppendCountedText(Bytes& out, std::string_view text) {
  out.push_back(static_cast<std::uint8_t>(text.size()));
  AppendText(out, text);
}

std::optional<CommandFrame> Build(std::uint8_t code, const Bytes& payload) {
  return BuildCommandFrame(code, payload);
}

}  // namespace

const CommandInfo* CommandOf(std::uint8_t code) {
  const auto it = std::find_if(COMMAND_CODES.begin(), COMMAND_CODES.end(),
                               [code](const CommandInfo& c) { return c.code == code; });
  // Points into the constant table, so it stays valid for the whole run.
  return it == COMMAND_CODES.end() ? nullptr : &*it;
}

std::string_view CommandName(std::uint8_t code) {
  const CommandInfo* command = CommandOf(code);
  return command == nullptr ? std::string_view{} : command->name;
}

std::optional<CommandFrame> EncodeDeviceId(std::string_view deviceId) {
  Bytes p;
  // substr only shortens: a text under DEVICE_ID_LENGTH goes out unpadded, in a shorter frame.
  AppendText(p, deviceId.substr(0, DEVICE_ID_LENGTH));
  return Build(CMD_DEVICE_ID, p);
}

std::optional<CommandFrame> EncodeServerAddr(const Ipv4Octets& ip, std::uint32_t port) {
  Bytes p(ip.begin(), ip.end());
  AppendWord(p, port);
  return Build(CMD_SERVER_ADDR, p);
}

std::optional<CommandFrame> EncodeDataInterval(std::uint32_t minutes, std::uint32_t startTime) {
  Bytes p;
  AppendWord(p, minutes);
  AppendWord(p, startTime);
  return Build(CMD_DATA_INTERVAL, p);
}

std::optional<CommandFrame> EncodeReadInfo() {
  // With no payload the length byte is 1 and the frame is AA 55 01 E0 E1.
  return Build(CMD_READ_INFO, {});
}

std::optional<CommandFrame> EncodeApn(std::string_view apn) {
  if (apn.size() > APN_MAX) return std::nullopt;
  Bytes p;
  AppendCountedText(p, apn);
  return Build(CMD_APN, p);
}

std::optional<CommandFrame> EncodeGprsLogin(std::string_view user, std::string_view password) {
  // The two texts share one limit, as their two count bytes take the rest of the payload. Either
  // may be empty and then sends a count of 0.
  if (user.size() + password.size() > GPRS_LOGIN_TEXT_MAX) return std::nullopt;
  Bytes p;
  AppendCountedText(p, user);
  AppendCountedText(p, password);
  return Build(CMD_GPRS_LOGIN, p);
}

std::optional<CommandFrame> EncodeAuthNumber(std::uint8_t slot, std::string_view number) {
  // Braces make a vector holding the one byte `slot`; parentheses would make `slot` zero bytes.
  Bytes p{slot};
  AppendText(p, number);
  // The number has no count byte in front; a zero byte follows it instead.
  p.push_back(0x00);
  return Build(CMD_AUTH_NUMBER, p);
}

std::optional<CommandFrame> EncodeProtocol(bool tcp) {
  return Build(CMD_PROTOCOL, Bytes{static_cast<std::uint8_t>(tcp ? 1 : 2)});
}

std::uint8_t TimeZoneCode(float hours) {
  // Cast through a wide integer: the float is whole after truncation, and its low 8 bits are
  // what goes on the wire. Values far outside the window's range still yield a byte, not UB.
  const auto truncatedLow8 = [](float v) {
    // clamp would hand NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(v)) return std::uint8_t{0};
    // The upper bound is the largest float below 2^31.
    const float clamped = std::clamp(v, -2147483648.0f, 2147483520.0f);
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(clamped) & 0xFF);
  };
  // -3.5 gives 7 + 100 = 107, while 5.5 gives 11 and 5.75, cut from 11.5, also gives 11.
  if (hours < 0.0f) return static_cast<std::uint8_t>(truncatedLow8(-2.0f * hours) + 100);
  return truncatedLow8(2.0f * hours);
}

std::optional<CommandFrame> EncodeTimeZone(float hours) {
  return Build(CMD_TIME_ZONE, Bytes{TimeZoneCode(hours)});
}

std::optional<CommandFrame> EncodeDevicePassword(std::string_view password) {
  Bytes p;
  AppendText(p, password.substr(0, DEVICE_PASSWORD_LENGTH));
  return Build(CMD_DEVICE_PASSWORD, p);
}

std::optional<CommandFrame> EncodeDns(std::string_view name, std::uint32_t port) {
  // The 3 bytes are the port and the count, which leaves 92 for the name.
  if (name.size() > PAYLOAD_MAX - 3) return std::nullopt;
  Bytes p;
  AppendWord(p, port);
  AppendCountedText(p, name);
  return Build(CMD_DNS, p);
}

std::optional<CommandFrame> EncodeMonitorMode(MonitorMode mode) {
  return Build(CMD_MONITOR_MODE, Bytes{static_cast<std::uint8_t>(mode)});
}

}  // namespace corvel
