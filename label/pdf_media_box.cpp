/*
 * Writes a more exact width and height over those in a PDF's page box, without changing the file's
 * length. WriteExactMediaBox makes all its checks and both new numbers before its single write, so
 * a false return leaves the bytes untouched.
 */
#include "label/pdf_media_box.h"

#include <QList>

namespace corvel {
namespace {

constexpr char MEDIA_BOX[] = "/MediaBox [";

// `points` in exactly `length` characters, as many decimals as fit; empty when none do.
QByteArray InLength(double points, qsizetype length) {
  const qsizetype whole = QByteArray::number(static_cast<qlonglong>(points)).size();
  // One character goes to the point: 175.748 in ten characters has three whole digits and so six
  // decimals, "175.748000".
  const qsizetype decimals = length - whole - 1;
  if (decimals < 1) return {};
  const QByteArray text = QByteArray::number(points, 'f', static_cast<int>(decimals));
  // Rounding can add a digit: 99.99 in four characters becomes "100.0", which is five, and is
  // refused.
  return text.size() == length ? text : QByteArray();
}

}  // namespace

bool WriteExactMediaBox(QByteArray& pdf, QSize written, QSizeF exact) {
  const qsizetype at = pdf.indexOf(MEDIA_BOX);
  if (at < 0 || pdf.indexOf(MEDIA_BOX, at + 1) >= 0) return false;
  // sizeof counts the closing null too, hence the - 1.
  const qsizetype first = at + qsizetype(sizeof MEDIA_BOX) - 1;
  const qsizetype end = pdf.indexOf(']', first);
  if (end < 0) return false;
  const QList<QByteArray> fields = pdf.mid(first, end - first).split(' ');
  if (fields.size() != 4 || fields[0] != "0" || fields[1] != "0") return false;
  bool wide = false;
  bool high = false;
  if (fields[2].toDouble(&wide) != written.width() ||
      fields[3].toDouble(&high) != written.height() || !wide || !high) {
    return false;
  }
  const QByteArray width = InLength(exact.width(), fields[2].size());
  const QByteArray height = InLength(exact.height(), fields[3].size());
  if (width.isEmpty() || height.isEmpty()) return false;
  const QByteArray box = "0 0 " + width + ' ' + height;
  // Both numbers keep their fields' lengths, so box covers exactly the text between the brackets
  // and nothing after it moves.
  pdf.replace(first, box.size(), box);
  return true;
}

}  // namespace corvel
