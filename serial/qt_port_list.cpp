/*
 * Turns Qt's list of the serial ports into SystemPort values, sorting Qt's own records first and
 * converting them afterwards.
 */
#include "serial/qt_port_list.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>

namespace corvel {

std::vector<SystemPort> QtPortLister::List() {
  QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
  QCollator collator;
  collator.setNumericMode(true);
  std::ranges::sort(infos, [&collator](const QSerialPortInfo& a, const QSerialPortInfo& b) {
    // Strictly less, as the sort requires: two equal locations must compare false both ways.
    return collator.compare(a.systemLocation(), b.systemLocation()) < 0;
  });

  std::vector<SystemPort> ports;
  ports.reserve(static_cast<std::size_t>(infos.size()));
  for (const QSerialPortInfo& info : infos) {
    SystemPort port{.location = info.systemLocation().toStdString(),
                    .name = info.portName().toStdString(),
                    .description = info.description().toStdString(),
                    .manufacturer = info.manufacturer().toStdString(),
                    .serialNumber = info.serialNumber().toStdString()};
    // Qt gives 0 for an id it does not have; stored, that 0 would still fill the optional and make
    // IsUsbAdapter true.
    if (info.hasVendorIdentifier()) port.vendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier()) port.productId = info.productIdentifier();
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace corvel
