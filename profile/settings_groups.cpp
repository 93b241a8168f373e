/*
 * Ties each settings group to its keys, its command code and four functions: whether a profile
 * holds the group, how its texts are read, how its value is written back as text, and which frame
 * carries it. Code that handles profiles walks the rows in order, so the table fixes the order of
 * written keys and of frames. Ask held before write or encode, since these dereference the group's
 * optional unchecked. The key list and the key lookup are derived from the same rows, and
 * static_asserts stop the build when the rows, the enum, the command table and the key count
 * disagree.
 */
#include "profile/settings_groups.h"

#include <algorithm>

#include "profile/group_keys.h"
#include "profile/value_rules.h"
#include "protocol/commands.h"
#include "text/number_text.h"

namespace corvel {
namespace {

// Fills the unused place in a row's two keys. Its name is empty, and that is the test by which
// code walking the keys tells a group of one key from a pair.
constexpr ProfileKey NO_KEY{};

// Taking the member pointer as a template argument makes a separate plain function for each
// optional member, which a row can hold as its `held`.
template <auto member>
bool Holds(const Profile& profile) {
  return (profile.*member).has_value();
}

// Answering false keeps the loops over the table from reaching this row's write and encode. The
// row itself must stay, because a row's index has to equal its group's value.
bool NeverHeld(const Profile&) {
  return false;
}

void ReadNothing(GroupReader&, Profile&) {}

void WriteNothing(const Profile&, GroupWriter&) {}

// StepsFor gives up on the whole profile when a held group yields no frame, so this may stand only
// in a row whose `held` is false.
std::optional<CommandFrame> NoFrame(const Profile&) {
  return std::nullopt;
}

// The three authorised numbers are one rule and one command, told apart by their slot.
template <std::size_t slot>
bool HoldsAuthNumber(const Profile& profile) {
  return profile.authNumbers[slot].has_value();
}

// The least length is 0, so an empty text is a value of its own: the number is then held and gets
// its frame, while a key left out of the file leaves the optional unset and sends nothing.
template <std::size_t slot>
void ReadAuthNumber(GroupReader& in, Profile& profile) {
  profile.authNumbers[slot] = in.Take(
      0, [](std::string_view t) { return ReadTextOfLength(t, 0, AUTH_NUMBER_MAX); },
      LengthRule(0, AUTH_NUMBER_MAX));
}

template <std::size_t slot>
void WriteAuthNumber(const Profile& profile, GroupWriter& out) {
  out.Put(0, *profile.authNumbers[slot]);
}

// The slot goes to the encoder counted from zero: auth_number_1 is slot 0, auth_number_3 is slot
// 2.
template <std::size_t slot>
std::optional<CommandFrame> EncodeAuthNumberOf(const Profile& profile) {
  return EncodeAuthNumber(static_cast<std::uint8_t>(slot), *profile.authNumbers[slot]);
}

// One name serves as both the key and the step name. The row keeps views of it, so it must outlive
// the table, as a string literal does. All these rows share one command code, so the code alone
// does not tell which number a step carries.
template <std::size_t slot>
constexpr SettingsGroupRow AuthNumberRow(SettingsGroup group, std::string_view key) {
  return {group,
          {{{key, KeyText::Bytes}, NO_KEY}},
          key,
          CMD_AUTH_NUMBER,
          HoldsAuthNumber<slot>,
          ReadAuthNumber<slot>,
          WriteAuthNumber<slot>,
          EncodeAuthNumberOf<slot>};
}

}  // namespace

// clang-format off
constexpr std::array<SettingsGroupRow, SETTINGS_GROUP_COUNT> SETTINGS_GROUPS = {{
    {
        .group = SettingsGroup::DeviceId,
        .keys = {{{"device_id", KeyText::Bytes}, NO_KEY}},
        .stepName = "device_id",
        .code = CMD_DEVICE_ID,
        .held = Holds<&Profile::deviceId>,
        .read = [](GroupReader& in, Profile& p) {
          // The reader and the words of its rule are given the same limit; change both together,
          // or the message will state another rule than the one applied.
          p.deviceId = in.Take(0, [](std::string_view t) { return ReadDigits(t, DEVICE_ID_LENGTH); },
                               DigitsRule(DEVICE_ID_LENGTH));
        },
        .write = [](const Profile& p, GroupWriter& out) { out.Put(0, *p.deviceId); },
        .encode = [](const Profile& p) { return EncodeDeviceId(*p.deviceId); },
    },
    {
        .group = SettingsGroup::AddrPort,
        .keys = {{{"server_ip", KeyText::Form}, {"server_port", KeyText::Form}}},
        .stepName = "server_address",
        .code = CMD_SERVER_ADDR,
        .held = Holds<&Profile::server>,
        .read = [](GroupReader& in, Profile& p) {
          // Both values are taken before either is tested, so a bad address does not keep the port
          // from being checked. The group is set only when both are good.
          const auto ip = in.Take(0, ReadIpv4,
                                  "must be an IPv4 address a.b.c.d: four whole numbers from 0 to "
                                  "255 without leading zeros");
          const auto port = in.Take(1, ReadPort, WholeNumberRule(PORT_RANGE));
          if (ip && port) p.server = ServerAddress{*ip, *port};
        },
        .write = [](const Profile& p, GroupWriter& out) {
          // ProfileRuleBreaks reads these texts back through the row's own `read`, so each format
          // must be one that the reader takes and turns into the same value.
          out.Put(0, FormatIpv4(p.server->ip));
          out.Put(1, FormatUnsigned(p.server->port));
        },
        .encode = [](const Profile& p) { return EncodeServerAddr(p.server->ip, p.server->port); },
    },
    {
        .group = SettingsGroup::Interval,
        .keys = {{{"data_interval", KeyText::Form}, {"start_time", KeyText::Form}}},
        .stepName = "data_interval",
        .code = CMD_DATA_INTERVAL,
        .held = Holds<&Profile::dataInterval>,
        .read = [](GroupReader& in, Profile& p) {
          // The index given to Take is the key's place in `keys`: 0 is data_interval, 1 is
          // start_time. Reordering the keys means changing the indexes here and in `write`.
          const auto minutes = in.Take(
              0, [](std::string_view t) { return ReadWhole(t, DATA_INTERVAL_RANGE); },
              WholeNumberRule(DATA_INTERVAL_RANGE));
          const auto start = in.Take(
              1, [](std::string_view t) { return ReadWhole(t, START_TIME_RANGE); },
              WholeNumberRule(START_TIME_RANGE));
          if (minutes && start) p.dataInterval = DataInterval{*minutes, *start};
        },
        .write = [](const Profile& p, GroupWriter& out) {
          out.Put(0, FormatUnsigned(p.dataInterval->minutes));
          out.Put(1, FormatUnsigned(p.dataInterval->startTime));
        },
        .encode = [](const Profile& p) {
          return EncodeDataInterval(p.dataInterval->minutes, p.dataInterval->startTime);
        },
    },
    {
        // The window's hidden group: no profile holds it.
        .group = SettingsGroup::MonitorMode,
        .keys = {{NO_KEY, NO_KEY}},
        .stepName = "monitor_mode",
        .code = CMD_MONITOR_MODE,
        .held = NeverHeld,
        .read = ReadNothing,
        .write = WriteNothing,
        .encode = NoFrame,
    },
    {
        .group = SettingsGroup::Apn,
        .keys = {{{"apn", KeyText::Bytes}, NO_KEY}},
        .stepName = "apn",
        .code = CMD_APN,
        .held = Holds<&Profile::apn>,
        .read = [](GroupReader& in, Profile& p) {
          // Unlike an authorised number, an APN may not be empty: the least length is 1. To leave
          // the setting alone, a profile leaves the key out.
          p.apn = in.Take(0, [](std::string_view t) { return ReadTextOfLength(t, 1, APN_MAX); },
                          LengthRule(1, APN_MAX));
        },
        .write = [](const Profile& p, GroupWriter& out) { out.Put(0, *p.apn); },
        .encode = [](const Profile& p) { return EncodeApn(*p.apn); },
    },
    {
        .group = SettingsGroup::GprsLogin,
        .keys = {{{"gprs_user", KeyText::Bytes}, {"gprs_password", KeyText::Bytes}}},
        .stepName = "gprs_login",
        .code = CMD_GPRS_LOGIN,
        .held = Holds<&Profile::gprsLogin>,
        .read = [](GroupReader& in, Profile& p) {
          // Each text has only a lower limit here, because the upper one applies to the two
          // together and can be tested only once both are known.
          const auto notEmpty = [](std::string_view t) {
            return ReadTextOfLength(t, 1, std::string_view::npos);
          };
          const auto user = in.Take(0, notEmpty, LengthRule(1, std::string_view::npos));
          const auto password = in.Take(1, notEmpty, LengthRule(1, std::string_view::npos));
          // The sum below dereferences both, so one refused value ends the reading here and the
          // pair's rule is not tried.
          if (!user || !password) return;
          const std::size_t together = user->size() + password->size();
          // A sum equal to the limit still passes. A user of 5 characters and a password of 6
          // count as 11; a separator, if the frame needs one, is not part of this sum.
          if (together > GPRS_LOGIN_TEXT_MAX) {
            in.RefusePair("must be at most " + std::to_string(GPRS_LOGIN_TEXT_MAX) +
                          " characters together (here " + std::to_string(together) + ")");
          } else {
            p.gprsLogin = GprsLogin{*user, *password};
          }
        },
        .write = [](const Profile& p, GroupWriter& out) {
          out.Put(0, p.gprsLogin->user);
          out.Put(1, p.gprsLogin->password);
        },
        .encode = [](const Profile& p) {
          return EncodeGprsLogin(p.gprsLogin->user, p.gprsLogin->password);
        },
    },
    {
        .group = SettingsGroup::TimeZone,
        .keys = {{{"time_zone", KeyText::Form}, NO_KEY}},
        .stepName = "time_zone",
        .code = CMD_TIME_ZONE,
        .held = Holds<&Profile::timeZone>,
        .read = [](GroupReader& in, Profile& p) {
          // The value is written with FormatNumberExactly because the check before a save compares
          // the number read back with the one held: a rounded text would make the two differ.
          p.timeZone = in.Take(0, [](std::string_view t) { return ReadNumber(t, TIME_ZONE_RANGE); },
                               NumberRule(TIME_ZONE_RANGE));
        },
        .write = [](const Profile& p, GroupWriter& out) { out.Put(0, FormatNumberExactly(*p.timeZone)); },
        .encode = [](const Profile& p) { return EncodeTimeZone(*p.timeZone); },
    },
    {
        .group = SettingsGroup::Protocol,
        .keys = {{{"protocol", KeyText::Form}, NO_KEY}},
        .stepName = "protocol",
        .code = CMD_PROTOCOL,
        .held = Holds<&Profile::protocol>,
        .read = [](GroupReader& in, Profile& p) {
          const auto word = in.Take(0, [](std::string_view t) { return ReadWordOf(t, "tcp", "udp"); },
                                    "must be tcp or udp");
          // The reader gives the place of the matched word among those passed to it: "tcp" comes
          // first and gives 0, "udp" gives 1. Swapping the words above would swap the protocols
          // here.
          if (word) p.protocol = *word == 0 ? TransmitProtocol::Tcp : TransmitProtocol::Udp;
        },
        .write = [](const Profile& p, GroupWriter& out) {
          out.Put(0, *p.protocol == TransmitProtocol::Tcp ? "tcp" : "udp");
        },
        .encode = [](const Profile& p) { return EncodeProtocol(*p.protocol == TransmitProtocol::Tcp); },
    },
    {
        .group = SettingsGroup::Password,
        .keys = {{{"device_password", KeyText::Bytes}, NO_KEY}},
        .stepName = "device_password",
        .code = CMD_DEVICE_PASSWORD,
        .held = Holds<&Profile::devicePassword>,
        .read = [](GroupReader& in, Profile& p) {
          // The same constant is the least and the greatest length, so only a password of exactly
          // that length is taken.
          p.devicePassword = in.Take(
              0,
              [](std::string_view t) {
                return ReadTextOfLength(t, DEVICE_PASSWORD_LENGTH, DEVICE_PASSWORD_LENGTH);
              },
              LengthRule(DEVICE_PASSWORD_LENGTH, DEVICE_PASSWORD_LENGTH));
        },
        .write = [](const Profile& p, GroupWriter& out) { out.Put(0, *p.devicePassword); },
        .encode = [](const Profile& p) { return EncodeDevicePassword(*p.devicePassword); },
    },
    AuthNumberRow<0>(SettingsGroup::Auth1, "auth_number_1"),
    AuthNumberRow<1>(SettingsGroup::Auth2, "auth_number_2"),
    AuthNumberRow<2>(SettingsGroup::Auth3, "auth_number_3"),
    {
        .group = SettingsGroup::Dns,
        .keys = {{{"dns_name", KeyText::Bytes}, {"dns_port", KeyText::Form}}},
        .stepName = "dns",
        .code = CMD_DNS,
        .held = Holds<&Profile::dns>,
        .read = [](GroupReader& in, Profile& p) {
          // The two keys are of different kinds: the name is Bytes, so SortEntries has already
          // refused control characters in it, while the port is Form and is left to its reader.
          const auto name = in.Take(
              0, [](std::string_view t) { return ReadTextOfLength(t, 1, DNS_NAME_MAX); },
              LengthRule(1, DNS_NAME_MAX));
          const auto port = in.Take(1, ReadPort, WholeNumberRule(PORT_RANGE));
          if (name && port) p.dns = DnsServer{*name, *port};
        },
        .write = [](const Profile& p, GroupWriter& out) {
          out.Put(0, p.dns->name);
          out.Put(1, FormatUnsigned(p.dns->port));
        },
        .encode = [](const Profile& p) { return EncodeDns(p.dns->name, p.dns->port); },
    },
}};
// clang-format on

namespace {

// A group added to SettingsGroup without its row leaves a row of zeros at the end, or the rows
// out of step with the values: both stop the build here. (The functions are not checked here: a
// sanitizer build cannot compare their addresses at compile time. A row written without one
// fails every test that reads a profile.)
constexpr bool EveryGroupHasItsRow() {
  for (std::size_t i = 0; i < SETTINGS_GROUPS.size(); ++i) {
    const SettingsGroupRow& row = SETTINGS_GROUPS[i];
    // The group's value must equal the row's index. Apn is 4 and GprsLogin is 5, so swapping their
    // rows would put 5 at index 4 and fail here.
    if (static_cast<std::size_t>(row.group) != i || row.stepName.empty() || row.code == 0) {
      return false;
    }
    // Its command has its line in the command table, which says how its reply is recognised.
    if (std::none_of(COMMAND_CODES.begin(), COMMAND_CODES.end(),
                     [&row](const CommandInfo& command) { return command.code == row.code; })) {
      // StepsFor dereferences what CommandOf finds for the row's code without a test, so a code
      // that is not in the table must not get past the build.
      return false;
    }
  }
  return true;
}
static_assert(EveryGroupHasItsRow(), "one whole row per group, in the order of SettingsGroup");

constexpr std::size_t CountKeys() {
  std::size_t count = 0;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    // Empty places count as 0: the 13 rows have 26 places, of which 16 hold a key.
    for (const ProfileKey& key : row.keys) count += key.name.empty() ? 0 : 1;
  }
  return count;
}
static_assert(CountKeys() == PROFILE_KEY_COUNT, "PROFILE_KEY_COUNT counts the rows' keys");

}  // namespace

// Filled at compile time, row by row and first key before second. The assertion above keeps the
// size right: a larger count would leave empty names at the end, and a smaller one would have
// `next` run past the array.
constexpr std::array<std::string_view, PROFILE_KEY_COUNT> PROFILE_KEYS = [] {
  std::array<std::string_view, PROFILE_KEY_COUNT> keys{};
  std::size_t next = 0;
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    for (const ProfileKey& key : row.keys) {
      if (!key.name.empty()) keys[next++] = key.name;
    }
  }
  return keys;
}();

KeyPlace FindProfileKey(std::string_view key) {
  // Without this test an empty key would match the unused second place of the device_id row and
  // pass for a known key.
  if (key.empty()) return {};
  for (const SettingsGroupRow& row : SETTINGS_GROUPS) {
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      // Names are compared exactly, case included. "start_time" gives the data interval row and
      // index 1; the caller uses the index to learn the key's kind. The pointer refers to the
      // static table and stays valid.
      if (row.keys[i].name == key) return {&row, i};
    }
  }
  return {};
}

std::string ProfileKeyList() {
  std::string list;
  for (const std::string_view key : PROFILE_KEYS) {
    // The separator goes in front of every name but the first, so the list neither starts nor ends
    // with a comma.
    if (!list.empty()) list += ", ";
    list += key;
  }
  return list;
}

}  // namespace corvel
