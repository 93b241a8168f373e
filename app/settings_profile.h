// The window's settings as a profile, and a profile as the window's settings. A settings file is
// a profile (profile/profile.h), so corvel-provision reads what the window saves, and a group the
// window has ticked is a group the file names. The monitor mode, which no profile holds, is left
// out of a save and unticked by a load: "Set All Select" after a load sends the profile's steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/control_ids.h"
#include "profile/profile.h"
#include "profile/profile_rules.h"

namespace corvel {

class ConfigDialog;

inline constexpr std::string_view SAVE_SETTINGS_MENU_TEXT = "Save Settings...";
inline constexpr std::string_view LOAD_SETTINGS_MENU_TEXT = "Load Settings...";
inline constexpr std::string_view TICK_GROUPS_TO_SAVE = "Tick The Groups To Save!";
inline constexpr std::string_view SAVE_SETTINGS_FAIL = "Save Settings Fail!";
inline constexpr std::string_view LOAD_SETTINGS_FAIL = "Load Settings Fail!";

// What the window's controls hold beyond its fields: the server's address lives in the IP
// control, the protocol in the protocol box (its first item is TCP; anything else, a typed text
// included, is UDP, as "Set" sends it).
struct ControlChoices {
  Ipv4Octets serverIp{};
  bool tcp = true;
};

// A profile being made from the window's values, group by group (each group's row of controls
// puts its values in).
struct WindowProfile {
  const ControlChoices& choices;
  std::string_view fileName;
  Profile profile;
  // Ports that do not fit the profile's 16 bits, refused in the profile rules' own words.
  std::vector<std::string> portRefusals;

  // The window keeps a port in 32 bits, a profile in 16: the group's port, or nullopt after its
  // refusal, told with the key it comes paired with (whose value `pairedValue` the rules check
  // too).
  std::optional<std::uint16_t> Port(SettingsGroup group, std::string pairedValue,
                                    std::uint32_t port);
};

// The ticked groups of the dialog's fields (read from the controls beforehand) as a profile, or
// the refusals that say which key broke which rule, worded for a file named `fileName`.
ProfileResult TickedGroupsProfile(const ConfigDialog& dialog, const ControlChoices& choices,
                                  std::string_view fileName);

// Sets the fields of the groups the profile names and ticks exactly those groups. Returns the
// controls whose fields were set, every tick among them. The IP control and the protocol box,
// which hold no field, are left to the caller.
std::vector<ControlId> PutIntoFields(const Profile& profile, ConfigDialog& dialog);

}  // namespace corvel
