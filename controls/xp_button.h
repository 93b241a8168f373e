// The window's push button, painted by hand: black rounded frame, a 64-step vertical gradient,
// an orange frame while the pointer rests on it or a blue one while it holds the focus, and a
// navy caption. The looks come from xp_button_look.h; this class maps the widget's state onto
// them and drives the hover state machine from Qt's events.
//
// The caption is the button's text, read at every paint, in the button's font (the window hands
// its font to every child). The corners outside the rounded frame are not painted, so the
// parent's background shows there.
#pragma once

#include <QPen>
#include <QPushButton>
#include <QTimer>

#include "controls/hover_tracker.h"
#include "controls/xp_button_look.h"

class QPainter;

namespace corvel {

class XPButton : public QPushButton {
  Q_OBJECT

 public:
  explicit XPButton(const QString& caption = {}, QWidget* parent = nullptr);

  bool IsHovering() const { return hover.IsHovering(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ItemState CurrentItemState() const;
  void FillGradient(QPainter& painter, const Rect& inner, const LookFlags& flags) const;
  void DrawInnerFrame(QPainter& painter, const Rect& inner, bool hasFocus) const;
  void DrawCaption(QPainter& painter, const Rect& inner, const ItemState& state) const;
  void OnMouseMove();
  void OnMouseHover();
  void OnMouseLeave();
  void Perform(HoverAction action);

  // The only drawing objects kept between paints.
  QPen framePen;
  QPen hoverPenLeft;
  QPen hoverPenRight;
  QPen hoverPenTop;
  QPen hoverPenBottom;
  QPen focusPenLeft;
  QPen focusPenRight;
  QPen focusPenTop;
  QPen focusPenBottom;

  HoverTracker hover;
  QTimer hoverTimer;  // stands in for the window system's hover notification
};

}  // namespace corvel
