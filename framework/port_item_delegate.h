// Draws a row of the port box's list as two columns: the row as the box's own delegate draws it
// (the item's text, the location the box takes when the row is picked) and, for a row that has
// one, the port's description in a second column lined up across the rows.
//
// The item's text stays the bare location, so everything that reads the box (its edit text, the
// selected item's text) gets what Open takes; the description exists only in the drawing.
#pragma once

#include <QAbstractItemDelegate>

namespace corvel {

// The item role that holds a row's description.
inline constexpr int PORT_DESCRIPTION_ROLE = Qt::UserRole + 1;

class PortItemDelegate final : public QAbstractItemDelegate {
  Q_OBJECT

 public:
  // `rowDelegate` draws each row first; it is not owned and must outlive this delegate.
  PortItemDelegate(QAbstractItemDelegate& rowDelegate, QObject* parent);

  // The rows changed: the description column is measured again when next drawn.
  void RowsChanged() { descriptionColumn = -1; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // Where descriptions start, from a row's left edge: past the widest row as drawn alone.
  int DescriptionColumn(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  QAbstractItemDelegate& rowDelegate;
  mutable int descriptionColumn = -1;
};

}  // namespace corvel
