// A group box drawn the way dialog templates lay them out: the frame's top line runs through the
// middle of the caption's line, so a template's top edge is the caption's top. (Styles on Linux
// put the caption above a lower frame, which runs into the controls placed just below it.)
#pragma once

#include <QGroupBox>

namespace corvel {

class GroupFrame : public QGroupBox {
  Q_OBJECT

 public:
  explicit GroupFrame(const QString& caption, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvel
