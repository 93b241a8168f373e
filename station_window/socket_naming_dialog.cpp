/*
 * Shows a prompt for the next socket label, takes labels typed ahead and lists what each plug was
 * recorded as. The learner holds the naming state: a plug reaches it through Heard, a typed label
 * through TakeTypedLabel, and an accepted one of either kind ends in ShowPrompt, which asks the
 * learner for the label now due. The widgets hold only what is displayed, so the caller reads the
 * result from the learner once the dialog has finished.
 */
#include "station_window/socket_naming_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvel {
SocketNamingDialog::SocketNamingDialog(SocketNames known, const QString& fileShown,
                                       QWidget* parent)
    : QDialog(parent), learner(std::move(known)) {
  setWindowTitle(QStringLiteral("Name the sockets"));
  auto* column = new QVBoxLayout(this);
  auto* intro = new QLabel(
      QStringLiteral("Plug an adapter into each socket of the hub in turn: it is named where it "
                     "appears. Nothing is sent to a tracker while the sockets are named. The "
                     "names are added to %1 when you press Done.")
          .arg(fileShown),
      this);
  intro->setWordWrap(true);
  column->addWidget(intro);

  prompt = new QLabel(this);
  QFont bold = prompt->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  prompt->setFont(bold);
  prompt->setWordWrap(true);
  column->addWidget(prompt);

  auto* labelRow = new QHBoxLayout;
  auto* labelTitle = new QLabel(QStringLiteral("&Label for the next socket:"), this);
  labelEdit = new QLineEdit(this);
  labelEdit->setMaxLength(static_cast<int>(SOCKET_LABEL_MAX));
  labelEdit->setPlaceholderText(QStringLiteral("the next number"));
  labelTitle->setBuddy(labelEdit);
  auto* use = new QPushButton(QStringLiteral("&Use"), this);
  use->setAutoDefault(false);
  labelRow->addWidget(labelTitle);
  labelRow->addWidget(labelEdit, 1);
  labelRow->addWidget(use);
  column->addLayout(labelRow);
  problem = new QLabel(this);
  problem->setStyleSheet(QStringLiteral("color: #8b0000;"));
  problem->hide();
  column->addWidget(problem);

  heard = new QListWidget(this);
  heard->setAccessibleName(QStringLiteral("Sockets heard"));
  column->addWidget(heard, 1);

  auto* buttons = new QDialogButtonBox(this);
  doneButton = buttons->addButton(QStringLiteral("&Done"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(labelEdit, &QLineEdit::returnPressed, this, &SocketNamingDialog::TakeTypedLabel);
  connect(use, &QPushButton::clicked, this, &SocketNamingDialog::TakeTypedLabel);

  resize(640, 420);
  ShowPrompt();
}

// QDialog's own handler presses the default button on Enter, which could end the naming right
// after a label is typed. Return and the keypad's Enter therefore stop here; other keys still
// reach QDialog, where Escape rejects.
void SocketNamingDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void SocketNamingDialog::Heard(const std::string& place) {
  const SocketLearner::Heard said = learner.Plugged(place);
  heard->addItem(QString::fromStdString(said.line));
  heard->scrollToBottom();
  ShowPrompt();
}

// The learner decides whether a label will do. A refused one stays in the field to be corrected,
// while an accepted one clears the field and ShowPrompt hides any earlier problem. Input of spaces
// alone is trimmed to nothing and ignored, so the label already due stays due.
void SocketNamingDialog::TakeTypedLabel() {
  const std::string label = labelEdit->text().trimmed().toStdString();
  if (label.empty()) return;
  if (const auto refusal = learner.Type(label)) {
    problem->setText(QString::fromStdString(*refusal));
    problem->show();
    return;
  }
  labelEdit->clear();
  ShowPrompt();
}

void SocketNamingDialog::ShowPrompt() {
  problem->hide();
  prompt->setText(
      QStringLiteral("Plug an adapter into the socket to call \"%1\"").arg(QString::fromStdString(learner.NextLabel())));
}

QString SocketNamingDialog::PromptText() const {
  return prompt->text();
}

// A hidden problem label keeps its old text, so visibility decides. isVisibleTo gives the right
// answer even before the dialog itself is on screen.
QString SocketNamingDialog::ProblemText() const {
  return problem->isVisibleTo(this) ? problem->text() : QString();
}

QStringList SocketNamingDialog::HeardLines() const {
  QStringList lines;
  for (int row = 0; row < heard->count(); ++row) lines << heard->item(row)->text();
  return lines;
}

}  // namespace corvel
