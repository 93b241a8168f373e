#include "profile/profile_rules.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "profile/shown_text.h"
#include "protocol/secrets.h"
#include "text/number_text.h"

namespace corvel {
namespace {

constexpr std::uint32_t PORT_MAX = 65535;
constexpr std::uint32_t DATA_INTERVAL_MIN = 5;
constexpr std::uint32_t DATA_INTERVAL_MAX = 1440;
constexpr std::uint32_t START_TIME_MAX = 1439;
constexpr float TIME_ZONE_MIN = -12.0f;
constexpr float TIME_ZONE_MAX = 12.0f;

bool IsKnownKey(std::string_view key) {
  return std::find(PROFILE_KEYS.begin(), PROFILE_KEYS.end(), key) != PROFILE_KEYS.end();
}

// Keys whose value is read as a number, an address or a word: their readers take blanks and tabs
// around the value and refuse every other character that does not belong.
bool IsReadByForm(std::string_view key) {
  static constexpr std::array<std::string_view, 7> FORM_KEYS = {
      "server_ip", "server_port", "data_interval", "start_time",
      "time_zone", "protocol",    "dns_port"};
  return std::find(FORM_KEYS.begin(), FORM_KEYS.end(), key) != FORM_KEYS.end();
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// The refusals of one file, worded alike: [section] key = "value": rule.
class Refusals {
 public:
  Refusals(std::string_view fileName, std::vector<std::string>& lines) : list(fileName, lines) {}

  void Finish() { list.Finish(); }

  // [tracker] key = "value": rule, the value left out for password keys.
  void Value(std::string_view key, std::string_view value, std::string_view rule) {
    if (IsSecretKey(key)) {
      Key(key, rule);
      return;
    }
    Add(Section(PROFILE_SECTION) + std::string(key) + " = " + QuotedForMessage(value) + ": " +
        std::string(rule));
  }

  // [tracker] key: rule
  void Key(std::string_view key, std::string_view rule) {
    Add(Section(PROFILE_SECTION) + NameForMessage(key) + ": " + std::string(rule));
  }

  void InSection(std::string_view section, std::string_view key, std::string_view rule) {
    Add(Section(section) + NameForMessage(key) + ": " + std::string(rule));
  }

  void Add(const std::string& text) { list.Add(text); }

 private:
  static std::string Section(std::string_view section) {
    return section.empty() ? std::string() : "[" + NameForMessage(section) + "] ";
  }

  RefusalList list;
};

// The keys of [tracker] that the file gives, and the values that may be read by their rule.
struct TrackerKeys {
  std::set<std::string_view> present;
  std::map<std::string_view, std::string_view> usable;
};

TrackerKeys SortEntries(std::span<const ProfileEntry> entries, Refusals& refusals) {
  TrackerKeys keys;
  for (const ProfileEntry& entry : entries) {
    const std::string_view key = entry.key;
    const std::string hint =
        key.starts_with('#') ? " (a comment line starts with ';', not '#')" : std::string();
    if (entry.section != PROFILE_SECTION) {
      refusals.InSection(
          entry.section, key,
          "outside [tracker]; every setting belongs in the [tracker] section" + hint);
      continue;
    }
    if (!IsKnownKey(key)) {
      refusals.Key(key, "unknown key" + hint + "; the keys are " + ProfileKeyList());
      continue;
    }
    if (!keys.present.insert(key).second) {
      refusals.Key(key, "given twice");
      continue;
    }
    switch (entry.kind) {
      case EntryValueKind::Text:
        if (!IsReadByForm(key) && HasControlCharacter(entry.value)) {
          refusals.Value(key, entry.value,
                         "must not hold control characters (tabs, line breaks and the like)");
        } else {
          keys.usable.emplace(key, entry.value);
        }
        break;
      case EntryValueKind::List:
        refusals.Key(key,
                     "is a list (a comma outside double quotes); put the whole value in double "
                     "quotes");
        break;
      case EntryValueKind::Typed:
        refusals.Key(key,
                     "is a typed value (@Variant, @ByteArray and the like), not text; a text "
                     "that starts with @ is written with @@");
        break;
      case EntryValueKind::OutsideLatin1:
        refusals.Key(key,
                     "holds a character outside Latin-1 (the file is read as UTF-8); the tracker "
                     "takes one byte a character");
        break;
    }
  }
  return keys;
}

// --- Readers: a value's text to the value, or nullopt when its rule refuses it ------------------

std::optional<std::uint32_t> ReadWhole(std::string_view text, std::uint32_t min,
                                       std::uint32_t max) {
  // Beyond what the reader looks at, text would be silently ignored.
  if (text.size() > NUMBER_TEXT_MAX) return std::nullopt;
  const auto value = ReadUnsigned(text);
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> ReadPort(std::string_view text) {
  const auto value = ReadWhole(text, 0, PORT_MAX);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::optional<float> ReadTimeZone(std::string_view text) {
  if (text.size() > NUMBER_TEXT_MAX) return std::nullopt;
  const auto value = ReadFloat(text);
  if (!value || !(*value >= TIME_ZONE_MIN && *value <= TIME_ZONE_MAX)) return std::nullopt;
  return value;
}

std::optional<Ipv4Octets> ReadIpv4(std::string_view text) {
  text = TrimBlanks(text);
  Ipv4Octets ip{};
  for (std::size_t part = 0; part < ip.size(); ++part) {
    if (part > 0) {
      if (!text.starts_with('.')) return std::nullopt;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && digits <= 3 && IsDigit(text[digits])) ++digits;
    // "010" would be octal to some readers and decimal to others: neither is guessed.
    if (digits == 0 || digits > 3 || (digits > 1 && text.front() == '0')) return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    ip[part] = static_cast<std::uint8_t>(value);
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return ip;
}

std::optional<TransmitProtocol> ReadProtocol(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() != 3) return std::nullopt;
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (lower == "tcp") return TransmitProtocol::Tcp;
  if (lower == "udp") return TransmitProtocol::Udp;
  return std::nullopt;
}

std::optional<std::string> ReadDeviceId(std::string_view text) {
  if (!IsDigits(text, DEVICE_ID_LENGTH)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> NonEmptyText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

auto TextOfLength(std::size_t min, std::size_t max) {
  return [min, max](std::string_view text) -> std::optional<std::string> {
    if (text.size() < min || text.size() > max) return std::nullopt;
    return std::string(text);
  };
}

// --- Groups --------------------------------------------------------------------------------------

class GroupReader {
 public:
  GroupReader(const TrackerKeys& keys, Refusals& refusals) : keys(keys), refusals(refusals) {}

  bool Present(std::string_view key) const { return keys.present.contains(key); }

  // The key's value read by `read`, or nullopt when the key is absent, unusable or refused.
  template <typename Read>
  auto Take(std::string_view key, Read read, std::string_view rule)
      -> decltype(read(std::string_view{})) {
    const auto it = keys.usable.find(key);
    if (it == keys.usable.end()) return std::nullopt;
    auto value = read(it->second);
    if (!value) refusals.Value(key, it->second, rule);
    return value;
  }

  // True when both keys of a pair are there; one without the other is refused.
  bool PairPresent(std::string_view first, std::string_view second) {
    const bool hasFirst = Present(first);
    const bool hasSecond = Present(second);
    if (hasFirst != hasSecond) {
      const std::string_view given = hasFirst ? first : second;
      const std::string_view missing = hasFirst ? second : first;
      refusals.Key(given,
                   "comes only together with " + std::string(missing) + ", which is missing");
    }
    return hasFirst && hasSecond;
  }

  Refusals& Refuse() { return refusals; }

 private:
  const TrackerKeys& keys;
  Refusals& refusals;
};

const std::string PORT_RULE = "must be a whole number from 0 to 65535";

// The group's keys, known to be there (both of a pair), read by its rule.
void ReadGroup(GroupReader& in, const SettingsGroupRow& row, Profile& profile) {
  const auto [key, secondKey] = row.keys;
  switch (row.group) {
    case SettingsGroup::DeviceId:
      profile.deviceId = in.Take(key, ReadDeviceId, "must be exactly 11 digits");
      return;
    case SettingsGroup::AddrPort: {
      const auto ip = in.Take(key, ReadIpv4,
                              "must be an IPv4 address a.b.c.d: four whole numbers from 0 to 255 "
                              "without leading zeros");
      const auto port = in.Take(secondKey, ReadPort, PORT_RULE);
      if (ip && port) profile.server = ServerAddress{*ip, *port};
      return;
    }
    case SettingsGroup::Interval: {
      const auto minutes = in.Take(
          key,
          [](std::string_view t) { return ReadWhole(t, DATA_INTERVAL_MIN, DATA_INTERVAL_MAX); },
          "must be a whole number from 5 to 1440");
      const auto start = in.Take(
          secondKey, [](std::string_view t) { return ReadWhole(t, 0, START_TIME_MAX); },
          "must be a whole number from 0 to 1439");
      if (minutes && start) profile.dataInterval = DataInterval{*minutes, *start};
      return;
    }
    case SettingsGroup::MonitorMode:
      return;
    case SettingsGroup::Apn:
      profile.apn = in.Take(key, TextOfLength(1, APN_MAX), "must be 1 to 94 characters");
      return;
    case SettingsGroup::GprsLogin: {
      const auto user = in.Take(key, NonEmptyText, "must not be empty");
      const auto password = in.Take(secondKey, NonEmptyText, "must not be empty");
      if (!user || !password) return;
      const std::size_t together = user->size() + password->size();
      if (together > GPRS_LOGIN_TEXT_MAX) {
        in.Refuse().Key(
            std::string(key) + ", " + std::string(secondKey),
            "must be at most 93 characters together (here " + std::to_string(together) + ")");
      } else {
        profile.gprsLogin = GprsLogin{*user, *password};
      }
      return;
    }
    case SettingsGroup::TimeZone:
      profile.timeZone = in.Take(key, ReadTimeZone, "must be a number from -12 to 12");
      return;
    case SettingsGroup::Protocol:
      profile.protocol = in.Take(key, ReadProtocol, "must be tcp or udp");
      return;
    case SettingsGroup::Password:
      profile.devicePassword =
          in.Take(key, TextOfLength(6, DEVICE_PASSWORD_LENGTH), "must be exactly 6 characters");
      return;
    case SettingsGroup::Auth1:
    case SettingsGroup::Auth2:
    case SettingsGroup::Auth3:
      profile.authNumbers[AuthSlot(row.group)] =
          in.Take(key, TextOfLength(0, AUTH_NUMBER_MAX), "must be at most 17 characters");
      return;
    case SettingsGroup::Dns: {
      const auto name = in.Take(key, TextOfLength(1, DNS_NAME_MAX), "must be 1 to 23 characters");
      const auto port = in.Take(secondKey, ReadPort, PORT_RULE);
      if (name && port) profile.dns = DnsServer{*name, *port};
      return;
    }
  }
}

void ReadGroups(GroupReader& in, Profile& profile) {
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (row.keys[0].empty()) continue;
    // The two keys of a pair come together or not at all.
    if (!row.keys[1].empty() && !in.PairPresent(row.keys[0], row.keys[1])) continue;
    ReadGroup(in, row, profile);
  }
}

std::string FormatTimeZone(float hours) {
  if (hours == 0.0f) return "0";  // never "-0", which the reader refuses
  std::string text = FormatFloat(hours);
  if (ReadFloat(text) == hours) return text;
  // Six digits are not enough for this one: the shortest text that reads back exactly.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, hours).ptr;
  return std::string(buffer, end);
}

}  // namespace

ProfileResult ProfileFromEntries(std::string_view fileName, std::span<const ProfileEntry> entries) {
  ProfileResult result;
  Refusals refusals(fileName, result.errors);
  const TrackerKeys keys = SortEntries(entries, refusals);
  GroupReader reader(keys, refusals);
  ReadGroups(reader, result.profile);
  refusals.Finish();
  if (!result.Ok()) result.profile = Profile{};
  return result;
}

std::vector<std::pair<std::string, std::string>> ProfileKeyValues(const Profile& profile) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto put = [&out](std::string_view key, std::string value) {
    out.emplace_back(std::string(key), std::move(value));
  };
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    if (!HasGroup(profile, row.group)) continue;
    const auto [key, secondKey] = row.keys;
    switch (row.group) {
      case SettingsGroup::DeviceId:
        put(key, *profile.deviceId);
        break;
      case SettingsGroup::AddrPort:
        put(key, FormatIpv4(profile.server->ip));
        put(secondKey, FormatUnsigned(profile.server->port));
        break;
      case SettingsGroup::Interval:
        put(key, FormatUnsigned(profile.dataInterval->minutes));
        put(secondKey, FormatUnsigned(profile.dataInterval->startTime));
        break;
      case SettingsGroup::MonitorMode:
        break;
      case SettingsGroup::Apn:
        put(key, *profile.apn);
        break;
      case SettingsGroup::GprsLogin:
        put(key, profile.gprsLogin->user);
        put(secondKey, profile.gprsLogin->password);
        break;
      case SettingsGroup::TimeZone:
        put(key, FormatTimeZone(*profile.timeZone));
        break;
      case SettingsGroup::Protocol:
        put(key, *profile.protocol == TransmitProtocol::Tcp ? "tcp" : "udp");
        break;
      case SettingsGroup::Password:
        put(key, *profile.devicePassword);
        break;
      case SettingsGroup::Auth1:
      case SettingsGroup::Auth2:
      case SettingsGroup::Auth3:
        put(key, *profile.authNumbers[AuthSlot(row.group)]);
        break;
      case SettingsGroup::Dns:
        put(key, profile.dns->name);
        put(secondKey, FormatUnsigned(profile.dns->port));
        break;
    }
  }
  return out;
}

std::vector<std::string> ProfileRuleBreaks(std::string_view fileName, const Profile& profile) {
  const auto keyValues = ProfileKeyValues(profile);
  std::vector<ProfileEntry> entries;
  for (const auto& [key, value] : keyValues) {
    entries.push_back({std::string(PROFILE_SECTION), key, value, EntryValueKind::Text});
  }
  ProfileResult read = ProfileFromEntries(fileName, entries);
  if (!read.Ok()) return std::move(read.errors);
  if (read.profile == profile) return {};
  // Only a value that no text of ours reads back exactly lands here.
  const auto readBack = ProfileKeyValues(read.profile);
  const auto differs =
      std::mismatch(keyValues.begin(), keyValues.end(), readBack.begin(), readBack.end());
  const std::string key = differs.first != keyValues.end() ? differs.first->first : "profile";
  return {std::string(fileName) + ": [tracker] " + key + ": does not read back as the same value"};
}

}  // namespace corvel
