// Qt 6.4's PDF writer gives a page's size in whole points (QPageLayout::fullRectPoints): a label
// of 62 x 29 mm becomes 176 x 82 pt, 0.09 mm too wide and 0.07 mm too short. The exact size is
// written in its place afterwards, in as many bytes, so that the file's cross-reference offsets
// still hold.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>

namespace corvel {

// Replaces the one "/MediaBox [0 0 W H]" of `pdf`, whose W and H must be `written`, with
// `exact`'s sizes in points; false, `pdf` left as it was, when the file is not so.
bool WriteExactMediaBox(QByteArray& pdf, QSize written, QSizeF exact);

}  // namespace corvel
