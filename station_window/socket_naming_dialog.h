// "Name the sockets": the station window's face of the socket learner. The operator plugs an
// adapter into each socket in turn; each one heard is recorded under the next number or a label
// typed first, and listed. Done hands the learned names back (written by the app); Cancel keeps
// nothing. The dialog watches nothing itself: the app tells it of every place plugged in.
#pragma once

#include <QDialog>
#include <string>

#include "station/socket_learner.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvel {

class SocketNamingDialog final : public QDialog {
  Q_OBJECT

 public:
  // `known`: the names in `fileShown` already, added to.
  SocketNamingDialog(SocketNames known, const QString& fileShown, QWidget* parent = nullptr);

  // An adapter appeared at `place`.
  void Heard(const std::string& place);
  const SocketLearner& Learner() const { return learner; }

  QLineEdit& LabelEdit() { return *labelEdit; }
  QPushButton& DoneButton() { return *doneButton; }
  QString PromptText() const;
  QString ProblemText() const;
  QStringList HeardLines() const;

 protected:
  // Enter belongs to the label field: a label typed is not the end of the naming.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TakeTypedLabel();
  void ShowPrompt();

  SocketLearner learner;
  QLabel* prompt = nullptr;
  QLineEdit* labelEdit = nullptr;
  QLabel* problem = nullptr;
  QListWidget* heard = nullptr;
  QPushButton* doneButton = nullptr;
};

}  // namespace corvel
