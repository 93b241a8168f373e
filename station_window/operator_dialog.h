// "Operator": who is working the station, asked when the station starts and by "Change
// operator...". The name is checked as --operator's is (OperatorNameProblem); OK stays off, and
// the reason shows in red under the field, while what is typed cannot name anyone.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvel {

// Why `name` is not taken as the operator, in the words the window shows; none when it is.
std::optional<QString> OperatorNameRefusal(const QString& name);

class OperatorDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit OperatorDialog(const QString& suggested, QWidget* parent = nullptr);

  // The name as it is recorded: without the spaces around it.
  QString Name() const;

  QLineEdit& NameEdit() { return *nameEdit; }
  QPushButton& OkButton() { return *okButton; }
  QString ProblemText() const;

 private:
  void Check();

  QLineEdit* nameEdit = nullptr;
  QLabel* problem = nullptr;
  QPushButton* okButton = nullptr;
};

}  // namespace corvel
