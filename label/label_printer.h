// A label printed on a Windows printer through Qt Print Support: the printer as Windows lists it
// (QPrinterInfo), a page exactly the label's size without margins, drawn at the printer's own
// resolution. Windows only: on Linux the labels go to CUPS as PDF (label_queue.*).
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "label/label_size.h"
#include "session/tracker_labels.h"

namespace corvel {

// "printed" once the printer's spooler has the job, or "failed: <reason>": "no printer NAME",
// "the printer NAME cannot be used", "the printer NAME is paused or in error", "the printer NAME
// takes no page of WxH mm", or why the label cannot be made.
std::string PrintLabelOn(const QString& printer, const LabelFacts& facts, const LabelSize& size);

// The printers Windows lists, its default one first.
std::vector<std::string> PrinterNames();

}  // namespace corvel
