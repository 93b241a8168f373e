/*
 * Asks for the operator's name and judges it while it is typed. OperatorNameRefusal turns the
 * shared name rule into the sentence shown, and Check applies it to the reason's text, its
 * visibility and the OK button together. Name() is what the caller reads once the dialog is
 * accepted.
 */
#include "station_window/operator_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "history/history_choice.h"

namespace corvel {

std::optional<QString> OperatorNameRefusal(const QString& name) {
  if (const auto problem = OperatorNameProblem(name)) {
    return QStringLiteral("Not taken: %1").arg(*problem);
  }
  return std::nullopt;
}

OperatorDialog::OperatorDialog(const QString& suggested, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Operator"));
  auto* column = new QVBoxLayout(this);
  auto* intro = new QLabel(
      QStringLiteral("Who is working the station? Your name is in the record of every tracker "
                     "configured from now on."),
      this);
  intro->setWordWrap(true);
  column->addWidget(intro);

  auto* form = new QFormLayout;
  // No length limit on the field: a name cut short would be recorded as someone else's.
  nameEdit = new QLineEdit(suggested, this);
  // The suggested name is selected, so a new operator types over it and the same one just presses
  // Enter.
  nameEdit->selectAll();
  form->addRow(QStringLiteral("&Your name:"), nameEdit);
  problem = new QLabel(this);
  // The reason is shown as plain text, so anything in it that looks like markup stays as written.
  problem->setTextFormat(Qt::PlainText);
  problem->setStyleSheet(QStringLiteral("color: #8b0000;"));
  form->addRow(QString(), problem);
  column->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okButton = buttons->button(QDialogButtonBox::Ok);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(nameEdit, &QLineEdit::textChanged, this, &OperatorDialog::Check);

  setMinimumWidth(420);
  // The field was filled before its signal was connected, so the suggested name, which may be
  // empty, is checked here.
  Check();
}

QString OperatorDialog::Name() const {
  return nameEdit->text().trimmed();
}

QString OperatorDialog::ProblemText() const {
  // Works before the dialog is shown too, since isVisibleTo looks only at whether the text is
  // hidden within it.
  return problem->isVisibleTo(this) ? problem->text() : QString();
}

void OperatorDialog::Check() {
  const auto refusal = OperatorNameRefusal(nameEdit->text());
  problem->setText(refusal.value_or(QString()));
  problem->setVisible(refusal.has_value());
  okButton->setEnabled(!refusal);
}

}  // namespace corvel
