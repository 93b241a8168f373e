/*
 * Turns one label's facts into one print job, and lists the printers to choose from. PrintLabelOn
 * checks the printer, has the label encoded and laid out, sets the page up and only then begins
 * the job, so that an early refusal starts none. Each failure is returned as text that begins with
 * "failed: ", and success as the one word "printed".
 */
#include "label/label_printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "label/label_page.h"
#include "label/label_text.h"

namespace corvel {
namespace {

std::string Failed(const QString& printer, const std::string& reason) {
  return "failed: the printer " + printer.toStdString() + " " + reason;
}

}  // namespace

std::string PrintLabelOn(const QString& printer, const LabelFacts& facts, const LabelSize& size) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
  if (info.isNull()) return "failed: no printer " + printer.toStdString();
  // A paused printer would hold the label until someone resumes it, long after the tracker has
  // gone, as a stopped CUPS queue would.
  if (info.state() == QPrinter::Error) return Failed(printer, "is paused or in error");
  std::string error;
  const auto drawing = LabelDrawing::Make(facts, size, error);
  if (!drawing) return "failed: " + error;

  QPrinter device(info, QPrinter::HighResolution);
  if (!device.isValid()) return Failed(printer, "cannot be used");
  device.setDocName(QString::fromStdString(LabelTitle(facts.imei)));
  // Puts the painter's origin at the paper's corner, not at the printable area's, as
  // LabelDrawing::Paint needs of the page it draws on.
  device.setFullPage(true);
  // ExactMatch: a size near a standard one is not taken for it.
  const QPageSize page(QSizeF(size.widthMm, size.heightMm), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  if (!device.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()))) {
    return Failed(printer, "takes no page of " + LabelSizeText(size) + " mm");
  }
  QPainter painter;
  if (!painter.begin(&device)) return Failed(printer, "cannot start a job");
  drawing->Paint(painter, device.resolution());
  // Ending the painter is what finishes the job, so a failure may show only here, after all the
  // drawing has seemed to work.
  if (!painter.end() || device.printerState() == QPrinter::Error) {
    return Failed(printer, "did not take the job");
  }
  return "printed";
}

std::vector<std::string> PrinterNames() {
  std::vector<std::string> names;
  const QString preferred = QPrinterInfo::defaultPrinterName();
  if (!preferred.isEmpty()) names.push_back(preferred.toStdString());
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    // The default is in the list already, so it is passed over here and not listed twice.
    if (name != preferred) names.push_back(name.toStdString());
  }
  return names;
}

}  // namespace corvel
