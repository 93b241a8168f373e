/*
 * Lets the user edit a label choice and judges it while it is edited. The constructor fills the
 * fields from FormOf's form, then connects the text fields and the buttons to Check. Check reads
 * the fields back through ReadLabelForm, asks the fit check, and from the one refusal sets the red
 * text, the OK button and the stored choice. Browse only changes the folder field, whose change
 * signal leads to Check again.
 */
#include "station_window/labels_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "station_window/label_form.h"

namespace corvel {

namespace {

#ifdef Q_OS_WIN
constexpr auto PRINTER_BUTTON = "&Print on the printer:";
constexpr auto PRINTER_HINT = "a printer, as Windows lists them";
#else
constexpr auto PRINTER_BUTTON = "&Print on the queue:";
constexpr auto PRINTER_HINT = "a CUPS queue, as lpstat -p lists them";
#endif

}  // namespace

// The choice starts as the current one, so Choice() has a value even if the first check refuses
// the fields.
LabelsDialog::LabelsDialog(const LabelChoice& current, FitCheck fitCheck,
                           const std::vector<QString>& printers, QWidget* parent)
    : QDialog(parent), fits(std::move(fitCheck)), choice(current) {
  setWindowTitle(QStringLiteral("Labels"));
  const LabelForm form = FormOf(current);
  auto* column = new QVBoxLayout(this);
  onBox = new QCheckBox(QStringLiteral("&Make a label for each tracker configured"), this);
  onBox->setChecked(form.on);
  column->addWidget(onBox);
  auto* intro = new QLabel(
      QStringLiteral("Its IMEI as Code 128 and a QR code, its device ID, the profile, the date "
                     "and the station. Applies to the trackers plugged in from now on."),
      this);
  intro->setWordWrap(true);
  column->addWidget(intro);

  auto* grid = new QGridLayout;
  printerButton = new QRadioButton(QString::fromLatin1(PRINTER_BUTTON), this);
  folderButton = new QRadioButton(QStringLiteral("&Write PDF files to:"), this);
  // The group makes the two targets exclusive: checking one unchecks the other. Both then emit
  // toggled, so Check runs twice for one switch, which does no harm as it works from the present
  // state.
  auto* targets = new QButtonGroup(this);
  targets->addButton(printerButton);
  targets->addButton(folderButton);
  (form.toPrinter ? printerButton : folderButton)->setChecked(true);
  // A name not listed (a printer away for now) may still be typed: it is checked label by label.
  printerBox = new QComboBox(this);
  printerBox->setEditable(true);
  // Without this, pressing Enter in the field would add the typed name to the list.
  printerBox->setInsertPolicy(QComboBox::NoInsert);
  // The first item added to an empty combo box becomes the current one, so with no name remembered
  // the field already shows the first printer listed.
  for (const QString& printer : printers) printerBox->addItem(printer);
  // The name chosen before, else the default printer (the list's first).
  if (!form.printer.isEmpty() || printers.empty()) printerBox->setEditText(form.printer);
  PrinterEdit().setPlaceholderText(QString::fromLatin1(PRINTER_HINT));
  printerBox->setAccessibleName(QStringLiteral("Print queue"));
  folderEdit = new QLineEdit(form.folder, this);
  folderEdit->setAccessibleName(QStringLiteral("Folder"));
  browseButton = new QPushButton(QStringLiteral("&Browse..."), this);
  sizeEdit = new QLineEdit(form.size, this);
  sizeEdit->setAccessibleName(QStringLiteral("Size"));
  sizeEdit->setPlaceholderText(QStringLiteral("WxH, such as 62x29"));
  auto* sizeLabel = new QLabel(QStringLiteral("&Size (mm):"), this);
  // The buddy makes the label's Alt+S shortcut move to the size field.
  sizeLabel->setBuddy(sizeEdit);
  grid->addWidget(printerButton, 0, 0);
  grid->addWidget(printerBox, 0, 1, 1, 2);
  grid->addWidget(folderButton, 1, 0);
  grid->addWidget(folderEdit, 1, 1);
  grid->addWidget(browseButton, 1, 2);
  grid->addWidget(sizeLabel, 2, 0);
  grid->addWidget(sizeEdit, 2, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);

  problem = new QLabel(this);
  // The reason can carry text from the fit check, which is shown as it is and not read as markup.
  problem->setTextFormat(Qt::PlainText);
  problem->setWordWrap(true);
  problem->setStyleSheet(QStringLiteral("color: #8b0000;"));
  column->addWidget(problem);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okButton = buttons->button(QDialogButtonBox::Ok);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browseButton, &QPushButton::clicked, this, &LabelsDialog::Browse);
  // Picking a printer from the list also changes the combo box's line edit, so textChanged covers
  // both typing and picking.
  for (QLineEdit* edit : {&PrinterEdit(), folderEdit, sizeEdit}) {
    connect(edit, &QLineEdit::textChanged, this, &LabelsDialog::Check);
  }
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(onBox), static_cast<QAbstractButton*>(printerButton),
        static_cast<QAbstractButton*>(folderButton)}) {
    connect(button, &QAbstractButton::toggled, this, &LabelsDialog::Check);
  }
  setMinimumWidth(480);
  // The signals were connected after the fields were filled, so this call is what first sets the
  // enabled fields, the reason and OK.
  Check();
}

// Valid only once the combo box is editable; before that it has no line edit and lineEdit() is
// null.
QLineEdit& LabelsDialog::PrinterEdit() {
  return *printerBox->lineEdit();
}

// isVisibleTo asks whether the text would show if the dialog did, so the answer also holds before
// the dialog is opened.
QString LabelsDialog::ProblemText() const {
  return problem->isVisibleTo(this) ? problem->text() : QString();
}

void LabelsDialog::Check() {
  const bool on = onBox->isChecked();
  for (QWidget* field : std::initializer_list<QWidget*>{printerButton, folderButton, sizeEdit}) {
    field->setEnabled(on);
  }
  // A disabled field keeps its text, so switching to the other target and back loses nothing
  // typed.
  printerBox->setEnabled(on && printerButton->isChecked());
  folderEdit->setEnabled(on && folderButton->isChecked());
  browseButton->setEnabled(on && folderButton->isChecked());

  const LabelForm form{on, printerButton->isChecked(), printerBox->currentText(),
                       folderEdit->text(), sizeEdit->text()};
  LabelChoice read;
  std::optional<QString> refusal = ReadLabelForm(form, read);
  // The fit is asked only for a choice that is on and whose fields were accepted; an empty
  // function means no fit check.
  if (!refusal && read.Enabled() && fits) {
    if (const auto tooSmall = fits(read)) refusal = QString::fromStdString(*tooSmall);
  }
  // After a refusal the last accepted choice stays, which is why OK must be off while there is a
  // reason.
  if (!refusal) choice = read;
  problem->setText(refusal.value_or(QString()));
  problem->setVisible(refusal.has_value());
  okButton->setEnabled(!refusal);
}

void LabelsDialog::Browse() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Write the labels to"), folderEdit->text());
  // Cancelling gives an empty string, and the folder typed before is kept.
  if (!folder.isEmpty()) folderEdit->setText(folder);
}

}  // namespace corvel
