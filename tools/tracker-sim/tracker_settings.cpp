/*
 * Decodes command payloads into TrackerSettings and prints the settings as one console line.
 * ApplyCommand picks the decoding by code and checks the payload length before anything is stored,
 * so a refused payload changes no field; bytes beyond those needed are ignored. FormatSettings
 * sends its texts through Printable, passwords by way of Secret.
 */
#include "tools/tracker-sim/tracker_settings.h"

#include <algorithm>
#include <cstdio>

#include "protocol/commands.h"

namespace corvel::sim {
namespace {

using Payload = std::span<const std::uint8_t>;

std::string Text(Payload bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// High byte first: 0x01 0x2C gives 300. The caller must have checked that at + 1 is inside the
// payload.
std::uint16_t Word(Payload bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// A count byte and that many characters starting at `at`; advances `at`. False when it overruns.
bool CountedText(Payload bytes, std::size_t& at, std::string& out) {
  if (at >= bytes.size()) return false;
  const std::size_t count = bytes[at];
  // The check above keeps this subtraction from wrapping below zero. For the bytes 3 'n' 'e' 't'
  // with at = 0, three bytes remain, the text is taken and at becomes 4.
  if (bytes.size() - at - 1 < count) return false;
  out = Text(bytes.subspan(at + 1, count));
  at += 1 + count;
  return true;
}

bool ApplyGprsLogin(TrackerSettings& s, Payload p) {
  std::size_t at = 0;
  std::string user;
  std::string password;
  // Both texts go to locals first, so a password that overruns does not leave a new user beside
  // the old password.
  if (!CountedText(p, at, user) || !CountedText(p, at, password)) return false;
  s.gprsUser = std::move(user);
  s.gprsPassword = std::move(password);
  return true;
}

bool ApplyAuthNumber(TrackerSettings& s, Payload p) {
  // The first byte picks the slot, 0 to 2. The bytes 1 '5' '5' 0 store "55" in slot 1; an index
  // with nothing after it empties its slot.
  if (p.empty() || p[0] >= s.authNumbers.size()) return false;
  const auto digits = p.subspan(1);
  // The number ends at its 0 byte; a missing terminator takes the rest.
  const auto end = std::find(digits.begin(), digits.end(), std::uint8_t{0});
  s.authNumbers[p[0]] = std::string(digits.begin(), end);
  return true;
}

bool ApplyDns(TrackerSettings& s, Payload p) {
  if (p.size() < 2) return false;
  // The name starts after the two port bytes. It is decoded before the port is stored, so a bad
  // name leaves both as they were.
  std::size_t at = 2;
  std::string name;
  if (!CountedText(p, at, name)) return false;
  s.dnsPort = Word(p, 0);
  s.dnsName = std::move(name);
  return true;
}

// Texts come from the line: control bytes must not reach a terminal as escape sequences.
std::string Printable(const std::string& value) {
  std::string out = value;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) c = '.';
  }
  return out;
}

std::string Secret(const std::string& value, bool showSecrets) {
  if (showSecrets || value.empty()) return Printable(value);
  return "***";
}

}  // namespace

bool ApplyCommand(TrackerSettings& s, std::uint8_t code, Payload p) {
  switch (code) {
    case CMD_DEVICE_ID:
      if (p.size() < DEVICE_ID_LENGTH) return false;
      s.deviceId = Text(p.first(DEVICE_ID_LENGTH));
      return true;
    case CMD_SERVER_ADDR:
      if (p.size() < 6) return false;
      std::copy_n(p.begin(), 4, s.serverIp.begin());
      s.serverPort = Word(p, 4);
      return true;
    case CMD_DATA_INTERVAL:
      if (p.size() < 4) return false;
      s.dataInterval = Word(p, 0);
      s.startTime = Word(p, 2);
      return true;
    case CMD_APN: {
      std::size_t at = 0;
      // This can write straight into the setting because CountedText assigns only after its length
      // check.
      return CountedText(p, at, s.apn);
    }
    case CMD_GPRS_LOGIN:
      return ApplyGprsLogin(s, p);
    case CMD_AUTH_NUMBER:
      return ApplyAuthNumber(s, p);
    case CMD_PROTOCOL:
      if (p.empty()) return false;
      s.protocol = p[0];
      return true;
    case CMD_TIME_ZONE:
      if (p.empty()) return false;
      s.timeZoneCode = p[0];
      return true;
    case CMD_DEVICE_PASSWORD:
      if (p.size() < DEVICE_PASSWORD_LENGTH) return false;
      s.devicePassword = Text(p.first(DEVICE_PASSWORD_LENGTH));
      return true;
    case CMD_DNS:
      return ApplyDns(s, p);
    case CMD_MONITOR_MODE:
      if (p.empty()) return false;
      s.monitorMode = p[0];
      return true;
    default:
      return false;
  }
}

std::string FormatSettings(const TrackerSettings& s, bool showSecrets) {
  char head[160];
  // The temporary from Printable lives until the call ends, so its c_str() stays valid. This part
  // is cut at 159 characters; the fields after it are appended to a string and have no such limit.
  std::snprintf(head, sizeof head,
                "id=%s server=%u.%u.%u.%u:%u interval=%u start=%u protocol=%u tz=%u monitor=%u",
                Printable(s.deviceId).c_str(), s.serverIp[0], s.serverIp[1], s.serverIp[2],
                s.serverIp[3], s.serverPort, s.dataInterval, s.startTime, s.protocol,
                s.timeZoneCode, s.monitorMode);
  std::string line = head;
  line += " apn=" + Printable(s.apn);
  line += " user=" + Printable(s.gprsUser);
  line += " pass=" + Secret(s.gprsPassword, showSecrets);
  line += " devpass=" + Secret(s.devicePassword, showSecrets);
  line += " auth=" + Printable(s.authNumbers[0]) + "," + Printable(s.authNumbers[1]) + "," +
          Printable(s.authNumbers[2]);
  line += " dns=" + Printable(s.dnsName) + ":" + std::to_string(s.dnsPort);
  return line;
}

}  // namespace corvel::sim
