#include "framework/settings_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace corvel {

QString AskSettingsFile(QWidget* parent, SettingsFileAction action, QString& folder) {
  const bool save = action == SettingsFileAction::Save;
  QFileDialog dialog(parent,
                     save ? QFileDialog::tr("Save Settings") : QFileDialog::tr("Load Settings"),
                     folder, QString::fromLatin1(SETTINGS_FILE_FILTER));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name typed without one is given ".ini", so the file shows under the filter next time.
  dialog.setDefaultSuffix(QString::fromLatin1(SETTINGS_FILE_SUFFIX));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  folder = QFileInfo(chosen.first()).absolutePath();
  return chosen.first();
}

}  // namespace corvel
