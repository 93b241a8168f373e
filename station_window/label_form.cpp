/*
 * Carries a LabelChoice into plain form fields and back. FormOf fills the form; ReadLabelForm
 * checks it and either writes a new choice or returns the sentence to show. The size crosses as
 * text, written by LabelSizeText and read by ParseLabelSize.
 */
#include "station_window/label_form.h"

namespace corvel {
namespace {

#ifdef _WIN32
constexpr auto NAME_THE_PRINTER = "Name the printer (as Windows lists them).";
#else
constexpr auto NAME_THE_PRINTER = "Name the print queue (a CUPS queue, as lpstat -p lists them).";
#endif

}  // namespace

LabelForm FormOf(const LabelChoice& choice) {
  LabelForm form;
  form.on = choice.Enabled();
  // Off, it offers what was named before: a folder when only a folder was.
  const bool folderOnly = choice.printer.isEmpty() && !choice.folder.isEmpty();
  // With target None, a choice that holds only the folder /srv/labels opens on the folder; one
  // that names both, or neither, opens on the printer.
  form.toPrinter = choice.target == LabelChoice::Target::Printer ||
                   (choice.target == LabelChoice::Target::None && !folderOnly);
  form.printer = choice.printer;
  form.folder = choice.folder;
  form.size = QString::fromStdString(LabelSizeText(choice.size));
  return form;
}

std::optional<QString> ReadLabelForm(const LabelForm& form, LabelChoice& choice) {
  LabelChoice chosen;
  chosen.printer = form.printer.trimmed();
  chosen.folder = form.folder;
  std::string error;
  const auto size = ParseLabelSize(form.size.trimmed().toStdString(), error);
  // A size that does not parse leaves the one LabelChoice starts with; only a form that is on is
  // refused for it.
  if (size) chosen.size = *size;
  if (form.on) {
    if (!size) {
      return QStringLiteral("The size is WxH in millimetres, each side 20 to 200, such as 62x29.");
    }
    if (form.toPrinter && chosen.printer.isEmpty()) {
      return QString::fromLatin1(NAME_THE_PRINTER);
    }
    if (!form.toPrinter && chosen.folder.isEmpty()) {
      return QStringLiteral("Choose the folder the labels are written to.");
    }
    chosen.target = form.toPrinter ? LabelChoice::Target::Printer : LabelChoice::Target::Folder;
  } else if (form.toPrinter) {
    // Off keeps the name of the target chosen alone, so that it is the one offered next time.
    chosen.folder.clear();
  } else {
    chosen.printer.clear();
  }
  // Written only once nothing is refused, so a refusal leaves the caller's choice as it was.
  choice = chosen;
  return std::nullopt;
}

QString LabelChoiceText(const LabelChoice& choice) {
  const QString size = QString::fromStdString(LabelSizeText(choice.size));
  switch (choice.target) {
    case LabelChoice::Target::None:
      break;
    case LabelChoice::Target::Printer:
      return QStringLiteral("printed on %1, %2 mm").arg(choice.printer, size);
    case LabelChoice::Target::Folder:
      return QStringLiteral("written to %1, %2 mm").arg(choice.folder, size);
  }
  return QStringLiteral("off");
}

}  // namespace corvel
