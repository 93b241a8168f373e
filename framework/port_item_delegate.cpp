/*
 * Paints a port row in two passes, the wrapped delegate's own drawing and then the description at
 * a column common to the list's rows. Painting and size hints both take that column from one
 * cached measurement, so the width asked for matches what is drawn. The cache lasts until
 * RowsChanged, which has to follow a change of rows.
 */
#include "framework/port_item_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace corvel {
namespace {

constexpr int COLUMN_GAP_CHARS = 2;

// Room after a description, as much as the style leaves around an item view's text.
int TextMargin(const QStyleOptionViewItem& option) {
  const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
  return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

QString Description(const QModelIndex& index) {
  return index.data(PORT_DESCRIPTION_ROLE).toString();
}

}  // namespace

PortItemDelegate::PortItemDelegate(QAbstractItemDelegate& rowDelegate, QObject* parent)
    : QAbstractItemDelegate(parent), rowDelegate(rowDelegate) {}

int PortItemDelegate::DescriptionColumn(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  // Negative means not measured yet; the first row to ask measures the whole list, and later calls
  // reuse the result. With a widest row of 60 pixels and 7-pixel characters the column starts at
  // 60 + 2 * 7 = 74.
  if (descriptionColumn >= 0) return descriptionColumn;
  const QAbstractItemModel* model = index.model();
  int widest = 0;
  for (int row = 0; row < model->rowCount(index.parent()); ++row) {
    const QModelIndex other = model->index(row, index.column(), index.parent());
    widest = std::max(widest, rowDelegate.sizeHint(option, other).width());
  }
  // A clear gap, so a location and its description never read as one word.
  descriptionColumn = widest + COLUMN_GAP_CHARS * option.fontMetrics.averageCharWidth();
  return descriptionColumn;
}

void PortItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // Goes first, because whatever it fills would otherwise cover the description.
  rowDelegate.paint(painter, option, index);
  const QString description = Description(index);
  if (description.isEmpty()) return;

  const int margin = TextMargin(option);
  const QRect area = option.rect.adjusted(DescriptionColumn(option, index), 0, -margin, 0)
                         .intersected(option.rect);
  if (area.isEmpty()) return;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  // The painter belongs to the caller, so the font and pen set here are put back afterwards.
  painter->save();
  painter->setFont(option.font);
  painter->setPen(
      option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(description, Qt::ElideRight, area.width()));
  painter->restore();
}

QSize PortItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize size = rowDelegate.sizeHint(option, index);
  const QString description = Description(index);
  if (!description.isEmpty()) {
    // Column 74, a 120-pixel description and a margin of 3 ask for 197; the row's own width wins
    // if it is larger.
    size.setWidth(std::max(size.width(), DescriptionColumn(option, index) +
                                             option.fontMetrics.horizontalAdvance(description) +
                                             TextMargin(option)));
  }
  return size;
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_port_item_delegate.cpp"
