// The About box (template 100): the icon, the program's name and version, and an OK button.
// It reads and stores nothing; OK, Esc and its close box end it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvel {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  QLabel* Text() const { return text; }
  QPushButton* OkButton() const { return ok; }

 private:
  QLabel* text;
  QPushButton* ok;
};

}  // namespace corvel
