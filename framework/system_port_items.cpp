#include "framework/system_port_items.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include "framework/drop_down_combo_box.h"
#include "framework/port_item_delegate.h"
#include "framework/utf8_text.h"

namespace corvel {
namespace {

// Everything known about a port, for the row's tooltip: two adapters of one make differ only
// in their serial numbers.
QString Details(const SystemPort& port) {
  QStringList lines{Utf8(port.location)};
  for (const std::string* text : {&port.description, &port.manufacturer}) {
    if (!text->empty()) lines << Utf8(*text);
  }
  if (!port.serialNumber.empty()) lines << QStringLiteral("S/N %1").arg(Utf8(port.serialNumber));
  if (port.vendorId && port.productId) {
    lines << QStringLiteral("USB %1:%2")
                 .arg(*port.vendorId, 4, 16, QLatin1Char('0'))
                 .arg(*port.productId, 4, 16, QLatin1Char('0'));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

SystemPortItems::SystemPortItems(DropDownComboBox& box, PortLister& lister)
    : QObject(&box),
      box(box),
      lister(lister),
      delegate(new PortItemDelegate(*box.view()->itemDelegate(), this)),
      ownItems(box.count()) {
  // The box's own delegate stays the view's child and draws each row; ours adds the column.
  box.view()->setItemDelegate(delegate);
  connect(&box, &DropDownComboBox::aboutToDropDown, this, &SystemPortItems::Refresh);
  connect(&box, &QComboBox::currentTextChanged, this, &SystemPortItems::ShowTextAsToolTip);
}

void SystemPortItems::Refresh() {
  ports = lister.List();
  ReplaceItems();
  FitListWidth();
}

void SystemPortItems::ReplaceItems() {
  // What the operator has in the box, put back once the rows have changed under it.
  const QString text = box.currentText();
  const int index = box.currentIndex();
  const QString selectedPort = index >= ownItems ? box.itemText(index) : QString();
  QLineEdit* edit = box.lineEdit();
  const int cursor = edit != nullptr ? edit->cursorPosition() : 0;

  const QSignalBlocker quiet(box);
  while (box.count() > ownItems) box.removeItem(box.count() - 1);
  for (const SystemPort& port : ports) {
    const int row = box.count();
    box.addItem(Utf8(port.location));
    box.setItemData(row, Utf8(port.description), PORT_DESCRIPTION_ROLE);
    box.setItemData(row, Details(port), Qt::ToolTipRole);
  }
  delegate->RowsChanged();

  box.setCurrentIndex(index < ownItems ? index : RowOf(selectedPort));
  if (edit != nullptr) {
    box.setEditText(text);
    edit->setCursorPosition(cursor);
  }
  ShowTextAsToolTip(text);
}

void SystemPortItems::FitListWidth() {
  QAbstractItemView* view = box.view();
  const int frame = view->frameWidth() * 2;
  const int scrollBar = box.count() > box.maxVisibleItems()
                            ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
                            : 0;
  view->setMinimumWidth(view->sizeHintForColumn(0) + frame + scrollBar);
}

int SystemPortItems::RowOf(const QString& location) const {
  if (location.isEmpty()) return -1;
  for (int row = ownItems; row < box.count(); ++row) {
    if (box.itemText(row) == location) return row;
  }
  return -1;
}

bool SystemPortItems::Select(std::string_view location) {
  const int row =
      RowOf(QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())));
  if (row < 0) return false;
  box.setCurrentIndex(row);
  return true;
}

void SystemPortItems::ShowTextAsToolTip(const QString& text) {
  // The box is narrower than most device paths.
  const int row = RowOf(text);
  box.setToolTip(row >= 0 ? box.itemData(row, Qt::ToolTipRole).toString() : text);
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time; the combo box it fills has no file of its own.
#include "moc_drop_down_combo_box.cpp"
#include "moc_system_port_items.cpp"
