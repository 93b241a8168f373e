// Dialog units to pixels. A template gives positions in units of the window font: a horizontal
// unit is a quarter of the font's average character width (A-Z a-z over 52), a vertical unit an
// eighth of its height. Edges are mapped one by one so neighbouring controls stay flush.
#pragma once

#include <QFont>
#include <QRect>

#include "app/dialog_template.h"

namespace corvel {

struct DialogUnits {
  double baseX = 0.0;
  int baseY = 0;

  static DialogUnits ForFont(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QRect ToPixels(const DialogRect& rect) const;
};

}  // namespace corvel
