// A label as a one-page PDF, made in memory: the page exactly the label's size (QPdfWriter at
// LABEL_DPI, no margins), the barcodes' modules as filled rectangles on the page's dots, the text
// in DejaVu Sans. Needs a QGuiApplication (the offscreen platform will do); runs on any thread.
// The same drawing goes to a printer's page (label_printer.*, Windows) at the printer's own
// resolution.
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>

#include "label/label_size.h"
#include "session/tracker_labels.h"

class QPainter;

namespace corvel {

inline constexpr const char* LABEL_FONT = "DejaVu Sans";

// Nullopt with the reason when the label cannot be made readably: not an IMEI, a barcode libzint
// refuses, symbols that do not fit `size`, the font missing.
std::optional<QByteArray> LabelPdf(const LabelFacts& facts, const LabelSize& size,
                                   std::string& error);

// A label encoded and laid out, ready to be drawn: made before a print job is begun, so that a
// label that cannot be made leaves no empty page behind.
class LabelDrawing {
 public:
  // Null with the reason, as LabelPdf.
  static std::unique_ptr<LabelDrawing> Make(const LabelFacts& facts, const LabelSize& size,
                                            std::string& error);
  virtual ~LabelDrawing() = default;
  // Drawn on `painter`'s page, whose top left is the label's and whose device has `dpi` dots an
  // inch: the layout's dots scaled to the device's.
  virtual void Paint(QPainter& painter, int dpi) const = 0;
};

// DejaVu Sans for the labels where the system may not have it (Windows: the labels' module
// carries it); true when the face is there. Once per process, on the application's thread.
bool LoadLabelFont();

}  // namespace corvel
