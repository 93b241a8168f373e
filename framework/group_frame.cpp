#include "framework/group_frame.h"

#include <QPainter>

namespace corvel {

GroupFrame::GroupFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  // Only a frame around its controls: it never takes their clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();

  // An etched frame: a shadow line with a light line inside it.
  const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame.adjusted(0, 0, -2, -2));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.adjusted(1, 1, -1, -1));

  if (title().isEmpty()) return;
  const QRect caption(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title()) + 4,
                      metrics.height());
  painter.fillRect(caption, palette().window());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_group_frame.cpp"
