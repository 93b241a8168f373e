#include "framework/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "app/accessible_names.h"
#include "controls/ip_address_edit.h"
#include "controls/xp_button.h"
#include "framework/drop_down_combo_box.h"
#include "framework/group_frame.h"

namespace corvel {
namespace {

QString Caption(const ControlTemplate& control) {
  return QString::fromUtf8(control.caption.data(), static_cast<qsizetype>(control.caption.size()));
}

QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent) {
  if (control.Has(STYLE_MULTILINE)) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setVerticalScrollBarPolicy(control.Has(STYLE_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on and Enter is the window's OK command, as in a dialog's multi-line edit.
    pane->setTabChangesFocus(true);
    return pane;
  }
  auto* edit = new QLineEdit(parent);
  if (control.Has(STYLE_DIGITS_ONLY)) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  }
  if (control.Has(STYLE_PASSWORD)) {
    edit->setEchoMode(QLineEdit::Password);
    // The style's mask dot is a full-width glyph in a Song face; an asterisk keeps the count
    // of characters visible in a narrow box.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  }
  return edit;
}

QComboBox* MakeComboBox(const ControlTemplate& control, const DialogUnits& units, QWidget* parent) {
  // Says when its list drops down, so a list of what is there now can be filled in first.
  auto* combo = new DropDownComboBox(parent);
  combo->setEditable(true);
  // The operator may type a name of their own; it is used as typed and never joins the list.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  for (std::string_view item : ComboItems(control.id)) {
    combo->addItem(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
  }
  if (control.Has(STYLE_SORTED)) combo->model()->sort(0);
  combo->setCurrentIndex(-1);

  // The template's height includes the dropped-down list; the box itself keeps its own height.
  const QRect area = units.ToPixels(control.rect);
  const int boxHeight = combo->sizeHint().height();
  combo->setGeometry(area.x(), area.y(), area.width(), boxHeight);
  const int rowHeight = std::max(1, combo->fontMetrics().height() + 2);
  combo->setMaxVisibleItems(std::max(1, (area.height() - boxHeight) / rowHeight));
  return combo;
}

}  // namespace

QPushButton* MakePushButton(const QString& caption, QWidget* parent) {
  return new XPButton(caption, parent);
}

QWidget* MakeControl(const ControlTemplate& control, const DialogUnits& units, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::PushButton:
      widget = MakePushButton(Caption(control), parent);
      break;
    case ControlKind::CheckBox:
      widget = new QCheckBox(Caption(control), parent);
      break;
    case ControlKind::GroupBox:
      widget = new GroupFrame(Caption(control), parent);
      break;
    case ControlKind::Label: {
      auto* label = new QLabel(Caption(control), parent);
      label->setTextFormat(Qt::PlainText);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = label;
      break;
    }
    case ControlKind::Edit:
      widget = MakeEdit(control, parent);
      break;
    case ControlKind::ComboBox:
      widget = MakeComboBox(control, units, parent);
      break;
    case ControlKind::IpAddress:
      widget = new IpAddressEdit(parent);
      break;
  }
  if (!control.name.empty()) {
    widget->setObjectName(
        QString::fromLatin1(control.name.data(), static_cast<qsizetype>(control.name.size())));
  }
  if (const std::string_view name = AccessibleName(control.id); !name.empty()) {
    const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (auto* address = qobject_cast<IpAddressEdit*>(widget)) {
      address->SetAccessibleNames(text);
    } else {
      widget->setAccessibleName(text);
    }
  }
  if (control.kind != ControlKind::ComboBox) widget->setGeometry(units.ToPixels(control.rect));
  if (control.Has(STYLE_HIDDEN)) widget->setHidden(true);
  return widget;
}

}  // namespace corvel
