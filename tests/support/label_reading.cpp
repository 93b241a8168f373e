/*
 * Reads a label PDF back by running command-line tools on a temporary copy of it. The tools run
 * one after another, each started only if the one before succeeded, and their outputs are parsed
 * once the last has finished. The first failure therefore ends the chain, and its message is what
 * the caller finds in the reading.
 */
#include "tests/support/label_reading.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace corvel::testing {
namespace {

constexpr int TOOL_TIMEOUT_MS = 60'000;

// The tool's standard output, or nullopt with its reason in `error`. zbarimg exits 4 when it finds
// no symbol: that is an answer (none), not a failure.
std::optional<QByteArray> Output(const QString& tool, const QStringList& arguments,
                                 std::string& error, int alsoFine = 0) {
  QProcess process;
  process.start(tool, arguments);
  // A tool that cannot be started also lands here, because the wait returns false at once; its
  // message then ends after "failed: ", as there is no error output to add.
  if (!process.waitForFinished(TOOL_TIMEOUT_MS) || process.exitStatus() != QProcess::NormalExit ||
      (process.exitCode() != 0 && process.exitCode() != alsoFine)) {
    error = tool.toStdString() + " failed: " + process.readAllStandardError().toStdString();
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

}  // namespace

LabelReading ReadLabel(const QByteArray& pdf, int dpi) {
  LabelReading reading;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("label.pdf"));
  QFile out(file);
  if (!dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
    reading.error = "cannot write the label to a temporary folder";
    return reading;
  }
  // Closing flushes Qt's write buffer, so the tools started below see the whole PDF.
  out.close();
  // No suffix here: pdftoppm appends ".png" itself, which is why zbarimg is given label.png.
  const QString image = dir.filePath(QStringLiteral("label"));
  constexpr int NO_SYMBOL = 4;
  const auto rendered = Output(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), file, image},
                               reading.error);
  const auto symbols = rendered ? Output(QStringLiteral("zbarimg"),
                                         {QStringLiteral("-q"), image + QStringLiteral(".png")},
                                         reading.error, NO_SYMBOL)
                                : std::nullopt;
  const auto text =
      symbols ? Output(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, reading.error)
              : std::nullopt;
  const auto info = text ? Output(QStringLiteral("pdfinfo"), {file}, reading.error) : std::nullopt;
  // A value here implies that symbols and text hold one too, so both can be dereferenced below.
  if (!info) return reading;
  // The output ends with a newline, so the split leaves an empty last piece to skip. Being a set,
  // the result shows a symbol printed twice only once.
  for (const QByteArray& line : symbols->split('\n')) {
    if (!line.isEmpty()) reading.symbols.insert(line.toStdString());
  }
  reading.text = text->toStdString();
  static const QRegularExpression PAGE_SIZE(QStringLiteral("^Page size:\\s+(.*)$"),
                                            QRegularExpression::MultilineOption);
  reading.pageSize = PAGE_SIZE.match(QString::fromUtf8(*info)).captured(1).toStdString();
  return reading;
}

}  // namespace corvel::testing
