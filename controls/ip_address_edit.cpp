/*
 * Builds an IPv4 address box from four line edits and moves the focus between them as the operator
 * types. Typed changes arrive through textEdited in OnFieldEdited, which caps the value and leaves
 * a full field. Key presses pass through eventFilter before the field sees them, so a dot can move
 * the focus instead of being entered. The fields' text is the only copy of the address, read
 * afresh by Address.
 */
#include "controls/ip_address_edit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace corvel {
namespace {

constexpr int MAX_DIGITS = 3;
constexpr int MAX_OCTET = 255;

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(0);

  // One validator, owned by this control, serves the four fields. It keeps out anything but digits
  // and allows an empty field, but lets 256 to 999 through for OnFieldEdited to cap.
  auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int i = 0; i < FIELD_COUNT; ++i) {
    if (i > 0) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
      dot->setBackgroundRole(QPalette::Base);
      layout->addWidget(dot);
    }
    auto* field = new QLineEdit(this);
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(MAX_DIGITS);
    field->setValidator(digits);
    field->setMinimumWidth(0);
    // One tab stop for the whole address: only the first field takes Tab focus.
    field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
    layout->addWidget(field, 1);
    fields[static_cast<std::size_t>(i)] = field;
  }
  // Focus given to the control as a whole goes to the first field.
  setFocusProxy(fields[0]);
}

void IpAddressEdit::SetAccessibleNames(const QString& name) {
  setAccessibleName(name);
  for (int i = 0; i < FIELD_COUNT; ++i) {
    Field(i)->setAccessibleName(QStringLiteral("%1, octet %2").arg(name).arg(i + 1));
  }
}

IpAddressEdit::Octets IpAddressEdit::Address() const {
  Octets octets{};
  for (std::size_t i = 0; i < octets.size(); ++i) {
    // toInt gives 0 for empty text. The cap comes before the narrowing, since 256 would otherwise
    // wrap to 0.
    octets[i] = static_cast<std::uint8_t>(std::min(fields[i]->text().toInt(), MAX_OCTET));
  }
  return octets;
}

void IpAddressEdit::SetAddress(const Octets& octets) {
  for (std::size_t i = 0; i < octets.size(); ++i) {
    // setText does not emit textEdited, so filling the fields leaves the focus where it is.
    fields[i]->setText(QString::number(octets[i]));
  }
}

void IpAddressEdit::FocusAndSelect() {
  fields[0]->setFocus(Qt::OtherFocusReason);
  fields[0]->selectAll();
}

void IpAddressEdit::OnFieldEdited(int index) {
  QLineEdit* field = Field(index);
  // Typing 300 leaves 255. setText puts the cursor at the end, so the test below then holds and
  // the focus moves on.
  if (field->text().toInt() > MAX_OCTET) field->setText(QString::number(MAX_OCTET));
  // The cursor test keeps the focus in place when a digit is corrected in the middle of a full
  // field.
  if (field->text().size() == MAX_DIGITS && field->cursorPosition() == MAX_DIGITS) {
    MoveToField(index + 1);
  }
}

void IpAddressEdit::MoveToField(int index) {
  // Past the last field there is nowhere to go, so the focus stays.
  if (index >= FIELD_COUNT) return;
  QLineEdit* next = Field(index);
  next->setFocus(Qt::OtherFocusReason);
  next->selectAll();
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < FIELD_COUNT; ++i) {
      if (watched != Field(i)) continue;
      if (key->text() == QLatin1String(".")) {
        // A dot in an empty field is swallowed without moving, so typing it twice does not skip an
        // empty octet.
        if (!Field(i)->text().isEmpty()) MoveToField(i + 1);
        return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_ip_address_edit.cpp"
