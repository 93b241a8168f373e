/*
 * Makes a label that keeps its font's family and takes the given point size and weight.
 */
#include "station_window/plain_label.h"

namespace corvel {

QLabel* PlainLabel(QWidget* parent, int pointSize, bool bold) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(bold);
  label->setFont(font);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace corvel
