/*
 * Turns the three label options into one LabelChoice. AddTo registers the same option objects that
 * AnyGiven and Read query later, so it must run before the arguments are parsed and they after.
 * Read returns the reason for a refusal, or nullopt once it has filled the choice.
 */
#include "label/label_choice.h"

#include <QDir>

#include "label/label_text.h"

namespace corvel {

// The IMEI is not checked here: WriteLabelFile runs IsImei before it asks for the path.
QString LabelFilePath(const QString& folder, const std::string& imei) {
  return QDir(folder).filePath(QString::fromStdString(LabelFileName(imei)));
}

namespace {

#ifdef Q_OS_WIN
constexpr auto PRINTER_HELP =
    "Prints a label for each tracker configured on the printer NAME, as Windows lists its "
    "printers: its IMEI as Code 128 and a QR code, its device ID, the profile, the date and the "
    "station.";
#else
constexpr auto PRINTER_HELP =
    "Prints a label for each tracker configured on the CUPS queue NAME: its IMEI as Code 128 and "
    "a QR code, its device ID, the profile, the date and the station.";
#endif

}  // namespace

LabelChoiceOptions::LabelChoiceOptions()
    : printer(QStringLiteral("label-printer"), QString::fromLatin1(PRINTER_HELP),
              QStringLiteral("NAME")),
      folder(
          QStringLiteral("label-dir"),
          QStringLiteral("Writes each tracker's label as DIR/<imei>.pdf instead of printing it."),
          QStringLiteral("DIR")),
      size(QStringLiteral("label-size"),
           QStringLiteral("The label's width and height in millimetres (default 62x29)."),
           QStringLiteral("WxH")) {}

void LabelChoiceOptions::AddTo(QCommandLineParser& parser) const {
  for (const QCommandLineOption* option : {&printer, &folder, &size}) parser.addOption(*option);
}

bool LabelChoiceOptions::AnyGiven(const QCommandLineParser& parser) const {
  return parser.isSet(printer) || parser.isSet(folder) || parser.isSet(size);
}

std::optional<QString> LabelChoiceOptions::Read(const QCommandLineParser& parser,
                                                LabelChoice& choice) const {
  if (parser.isSet(printer) && parser.isSet(folder)) {
    return QStringLiteral("--label-printer prints the labels, --label-dir writes them: not both");
  }
  // A name of blanks alone is refused as empty, but an accepted name is kept untrimmed.
  if (parser.isSet(printer) && parser.value(printer).trimmed().isEmpty()) {
    return QStringLiteral("an empty --label-printer NAME");
  }
  if (parser.isSet(folder) && parser.value(folder).isEmpty()) {
    return QStringLiteral("an empty --label-dir DIR");
  }
  // Alone, a size would leave the target at None, so Enabled() would be false and the size would
  // have no effect.
  if (parser.isSet(size) && !parser.isSet(printer) && !parser.isSet(folder)) {
    return QStringLiteral("--label-size goes with --label-printer or --label-dir");
  }
  // Built apart from the caller's `choice`, which therefore stays as it was when the size is
  // refused.
  LabelChoice chosen;
  if (parser.isSet(size)) {
    std::string error;
    const auto read = ParseLabelSize(parser.value(size).toStdString(), error);
    if (!read) return QString::fromStdString(error);
    chosen.size = *read;
  }
  // With neither option the target stays None and Read still succeeds: no labels were asked for.
  // With "--label-dir out" it becomes Folder, with folder "out" and the default size.
  if (parser.isSet(printer)) {
    chosen.target = LabelChoice::Target::Printer;
    chosen.printer = parser.value(printer);
  } else if (parser.isSet(folder)) {
    chosen.target = LabelChoice::Target::Folder;
    chosen.folder = parser.value(folder);
  }
  choice = chosen;
  return std::nullopt;
}

}  // namespace corvel
