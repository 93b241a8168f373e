// A combo box that says when its list is about to drop down, so that the list can be filled
// just before the operator sees it.
#pragma once

#include <QComboBox>

namespace corvel {

class DropDownComboBox final : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void showPopup() override {
    emit aboutToDropDown();
    QComboBox::showPopup();
  }

 signals:
  void aboutToDropDown();
};

}  // namespace corvel
