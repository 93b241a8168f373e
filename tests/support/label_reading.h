// A label PDF read back as a person and a scanner would: the page rendered by poppler's pdftoppm,
// its barcodes decoded by zbar's zbarimg, its text by pdftotext and its page size by pdfinfo.
#pragma once

#include <QByteArray>
#include <QString>
#include <set>
#include <string>

namespace corvel::testing {

struct LabelReading {
  std::string error;              // empty when every tool ran
  std::set<std::string> symbols;  // zbarimg's lines: "CODE-128:<data>", "QR-Code:<data>"
  std::string text;               // pdftotext's
  std::string pageSize;           // pdfinfo's, "175.748 x 82.2047 pts"
};

// `pdf` rendered at `dpi` in a temporary folder.
LabelReading ReadLabel(const QByteArray& pdf, int dpi);

}  // namespace corvel::testing
