// Options > "Labels...": a label for each tracker configured, on or off; printed on a CUPS queue
// (a Windows printer on Windows), chosen from the system's list (its default first) or typed, or
// written as PDF files to a folder (Browse...); the size, checked as it is typed: first its form,
// then whether the label fits it (the maker's refusal), the reason in red under the fields and OK
// off while there is one. What OK takes applies to the sessions started afterwards.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "label/label_choice.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvel {

class LabelsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Why `choice` would make no readable label (a size it does not fit), or nothing.
  using FitCheck = std::function<std::optional<std::string>(const LabelChoice& choice)>;

  // `printers`: what the list offers, the default one first.
  LabelsDialog(const LabelChoice& current, FitCheck fits, const std::vector<QString>& printers,
               QWidget* parent = nullptr);

  // What the fields choose; meaningful while ProblemText() is empty.
  const LabelChoice& Choice() const { return choice; }
  QString ProblemText() const;

  QCheckBox& OnBox() { return *onBox; }
  QRadioButton& PrinterButton() { return *printerButton; }
  QRadioButton& FolderButton() { return *folderButton; }
  QComboBox& PrinterBox() { return *printerBox; }
  QLineEdit& PrinterEdit();
  QLineEdit& FolderEdit() { return *folderEdit; }
  QLineEdit& SizeEdit() { return *sizeEdit; }
  QPushButton& OkButton() { return *okButton; }

 private:
  void Check();
  void Browse();

  FitCheck fits;
  LabelChoice choice;
  QCheckBox* onBox = nullptr;
  QRadioButton* printerButton = nullptr;
  QRadioButton* folderButton = nullptr;
  QComboBox* printerBox = nullptr;
  QLineEdit* folderEdit = nullptr;
  QPushButton* browseButton = nullptr;
  QLineEdit* sizeEdit = nullptr;
  QLabel* problem = nullptr;
  QPushButton* okButton = nullptr;
};

}  // namespace corvel
