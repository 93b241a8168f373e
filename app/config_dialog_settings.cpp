// Settings files as the window sees them: its ticked groups become a profile to save, a profile
// read from a file fills its groups in. The file itself is the host's to read and write.
#include <string>

#include "app/config_dialog.h"
#include "app/data_exchange.h"
#include "app/settings_profile.h"

namespace corvel {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

std::optional<Profile> ConfigDialog::SettingsToSave(std::string_view fileName) {
  if (!UpdateData(true)) return std::nullopt;
  const ControlChoices choices{window.GetAddress(IDC_IPADDR_SERVER),
                               window.ComboSelectedIndex(IDC_COMBO_PROTOCOL) == 0};
  ProfileResult settings = TickedGroupsProfile(*this, choices, fileName);
  if (!settings.Ok()) {
    ShowMessage(SAVE_SETTINGS_FAIL, Lines(settings.errors));
    return std::nullopt;
  }
  // An empty file would load as "untick everything": not what a save is for.
  if (!NamesAnyGroup(settings.profile)) {
    ShowMessage(TICK_GROUPS_TO_SAVE);
    return std::nullopt;
  }
  return std::move(settings.profile);
}

void ConfigDialog::SettingsNotSaved(std::string_view reason) {
  ShowMessage(SAVE_SETTINGS_FAIL, reason);
}

bool ConfigDialog::LoadSettings(const ProfileResult& read) {
  if (!read.Ok()) {
    ShowMessage(LOAD_SETTINGS_FAIL, Lines(read.errors));
    return false;
  }
  const Profile& profile = read.profile;
  WriteControls(PutIntoFields(profile, *this));
  if (profile.server) window.SetAddress(IDC_IPADDR_SERVER, profile.server->ip);
  if (profile.protocol) {
    window.ComboSelect(IDC_COMBO_PROTOCOL, *profile.protocol == TransmitProtocol::Tcp ? 0 : 1);
  }
  return true;
}

void ConfigDialog::WriteControls(std::span<const ControlId> ids) {
  DataExchange dx(window, false, appName);
  dx.OnlyControls(ids);
  DoDataExchange(dx);
}

}  // namespace corvel
