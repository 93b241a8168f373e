#include "framework/named_combo_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace corvel {
namespace {

class NamedComboAccessible final : public QAccessibleWidget {
 public:
  explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        if (!Box()->accessibleName().isEmpty()) return Box()->accessibleName();
        [[fallthrough]];  // unnamed, it is called by its text, as Qt's own description has it
      case QAccessible::Value:
        return Box()->currentText();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  int childCount() const override { return Box()->lineEdit() != nullptr ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->lineEdit() != nullptr) {
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == Box()->view()) return 0;
    if (Box()->lineEdit() != nullptr && child->object() == Box()->lineEdit()) return 1;
    return -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      Box()->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* DescribeNamedComboBox(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* box = qobject_cast<QComboBox*>(object);
  // The name may come after the description is made (a box's first item added tells assistive
  // technology, which makes it): the description reads the name when asked.
  if (box == nullptr) return nullptr;
  // Qt's accessibility cache owns what a factory returns and deletes it with the widget.
  return new NamedComboAccessible(box);
}

}  // namespace

void NameComboBoxesByAccessibleName() {
  QAccessible::installFactory(&DescribeNamedComboBox);
}

}  // namespace corvel
