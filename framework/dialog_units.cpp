/*
 * Scales template rectangles to pixels from two font measurements, the average letter width and
 * the line height.
 */
#include "framework/dialog_units.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <cmath>

namespace corvel {

DialogUnits DialogUnits::ForFont(const QFont& font) {
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return DialogUnits{QFontMetricsF(font).horizontalAdvance(alphabet) / 52.0,
                     QFontMetrics(font).height()};
}

int DialogUnits::X(int units) const {
  return static_cast<int>(std::lround(units * baseX / 4.0));
}

int DialogUnits::Y(int units) const {
  return static_cast<int>(std::lround(units * baseY / 8.0));
}

QRect DialogUnits::ToPixels(const DialogRect& rect) const {
  const int left = X(rect.x);
  const int top = Y(rect.y);
  // Width is the difference of two rounded edges: with baseX 7, x 2 and w 1 run from pixel 4 to 5,
  // where rounding the width alone gives 2.
  return QRect(left, top, X(rect.x + rect.w) - left, Y(rect.y + rect.h) - top);
}

}  // namespace corvel
