// The file dialogs of the window's "Save Settings..." and "Load Settings...": profiles are INI
// files, and the dialog opens in the folder it was last left in.
#pragma once

#include <QString>

class QWidget;

namespace corvel {

enum class SettingsFileAction { Save, Load };

inline constexpr char SETTINGS_FILE_FILTER[] = "Profiles (*.ini)";
inline constexpr char SETTINGS_FILE_SUFFIX[] = "ini";

// The file the operator chose, or an empty text when they cancelled. `folder` is where the
// dialog opens; it is set to the chosen file's folder.
QString AskSettingsFile(QWidget* parent, SettingsFileAction action, QString& folder);

}  // namespace corvel
