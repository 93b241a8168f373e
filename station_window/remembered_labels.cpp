/*
 * Stores a label choice under four settings keys and rebuilds it from them. The target is kept as
 * a word, the size as the text ParseLabelSize reads back.
 */
#include "station_window/remembered_labels.h"

#include "station_window/station_settings.h"

namespace corvel {
namespace {

const QString TARGET_KEY = QStringLiteral("labels/target");
const QString PRINTER_KEY = QStringLiteral("labels/printer");
const QString FOLDER_KEY = QStringLiteral("labels/folder");
const QString SIZE_KEY = QStringLiteral("labels/size");

}  // namespace

std::optional<LabelChoice> RememberedLabels() {
  const QSettings settings = StationSettings();
  // The target's key tells whether labels were ever chosen: "off" is stored as well, so labels
  // turned off differ from labels not yet chosen.
  if (!settings.contains(TARGET_KEY)) return std::nullopt;
  LabelChoice choice;
  const QString target = settings.value(TARGET_KEY).toString();
  choice.printer = settings.value(PRINTER_KEY).toString();
  choice.folder = settings.value(FOLDER_KEY).toString();
  std::string error;
  // A missing or unreadable size keeps the one LabelChoice starts with, and the names are still
  // used.
  if (const auto size = ParseLabelSize(settings.value(SIZE_KEY).toString().toStdString(), error)) {
    choice.size = *size;
  }
  // A target whose name was lost is off rather than refused at every start.
  if (target == QLatin1String("printer") && !choice.printer.trimmed().isEmpty()) {
    choice.target = LabelChoice::Target::Printer;
  } else if (target == QLatin1String("folder") && !choice.folder.isEmpty()) {
    choice.target = LabelChoice::Target::Folder;
  }
  return choice;
}

void RememberLabels(const LabelChoice& choice) {
  QSettings settings = StationSettings();
  const char* target = choice.target == LabelChoice::Target::Printer  ? "printer"
                       : choice.target == LabelChoice::Target::Folder ? "folder"
                                                                      : "off";
  // The names and the size are written even when labels are off, so that they can be offered
  // again.
  settings.setValue(TARGET_KEY, QLatin1String(target));
  settings.setValue(PRINTER_KEY, choice.printer);
  settings.setValue(FOLDER_KEY, choice.folder);
  settings.setValue(SIZE_KEY, QString::fromStdString(LabelSizeText(choice.size)));
}

}  // namespace corvel
