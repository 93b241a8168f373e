// The ports the system reports, as items of the port box after its own ("COM1" ... "COM23"),
// asked for again each time the box's list drops down: a tracker plugged in since appears, one
// pulled out goes.
//
// An item's text is the port's location, what the box hands to Open; the description is drawn
// beside it in the list (PortItemDelegate) and the list is widened to show both. A listing
// keeps what the operator has in the box: typed text stays as typed, a selected item of the
// box's own stays selected, a selected port stays selected while it is present. A selected port
// that is gone keeps its location as the box's text, no longer selected, so the box still names
// the device the operator chose and Open says that it is missing, rather than the box jumping to
// some other port.
#pragma once

#include <QObject>
#include <string_view>
#include <vector>

#include "serial/port_list.h"

namespace corvel {

class DropDownComboBox;
class PortItemDelegate;

class SystemPortItems final : public QObject {
  Q_OBJECT

 public:
  // Child of `box`; `lister` must outlive it.
  SystemPortItems(DropDownComboBox& box, PortLister& lister);

  // Asks the lister again and puts its ports after the box's own items.
  void Refresh();
  // The ports of the last listing.
  const std::vector<SystemPort>& Ports() const { return ports; }
  // Selects the listed port at `location`; false when no such port is listed.
  bool Select(std::string_view location);

 private:
  // The row of the listed port at `location`; -1 when there is none.
  int RowOf(const QString& location) const;
  void ReplaceItems();
  void FitListWidth();
  void ShowTextAsToolTip(const QString& text);

  DropDownComboBox& box;
  PortLister& lister;
  PortItemDelegate* delegate;
  // The box's own items, which stay ahead of the listed ports.
  int ownItems;
  std::vector<SystemPort> ports;
};

}  // namespace corvel
