// A label as a one-page PDF, made in memory: the page exactly the label's size (QPdfWriter at
// LABEL_DPI, no margins), the barcodes' modules as filled rectangles on the page's dots, the text
// in DejaVu Sans. Needs a QGuiApplication (the offscreen platform will do); runs on any thread.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

#include "label/label_size.h"
#include "session/tracker_labels.h"

namespace corvel {

inline constexpr const char* LABEL_FONT = "DejaVu Sans";

// Nullopt with the reason when the label cannot be made readably: not an IMEI, a barcode libzint
// refuses, symbols that do not fit `size`, the font missing.
std::optional<QByteArray> LabelPdf(const LabelFacts& facts, const LabelSize& size,
                                   std::string& error);

}  // namespace corvel
