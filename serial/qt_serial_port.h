// The serial port on Qt SerialPort: the Linux backend (the Windows build has the win32_* ones).
//
// Qt moves bytes only while the event loop runs, and the window polls without waiting; so a write
// waits for its bytes itself (up to the write time-out) and a read first pulls in whatever the
// system has queued, without blocking. A device that disappears is closed on the first error it
// reports: Qt would otherwise report it again on every pass of the event loop.
//
// Its two signals come from the event loop, never from inside Write, Read or BytesWaiting.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <string>
#include <string_view>

#include "serial/port_identity.h"  // PlatformPortName, for the callers of Open
#include "serial/serial_port.h"

namespace corvel {

class QtSerialPort final : public QObject, public SerialPort {
  Q_OBJECT

 public:
  explicit QtSerialPort(QObject* parent = nullptr);

  OpenResult Open(std::string_view name) override;
  bool IsOpen() const override;

  void SetInputQueueSize(std::size_t bytes) override;
  void SetTimeouts(const PortTimeouts& timeouts) override;
  bool Configure(const LineSettings& settings) override;
  void SetDtr(bool on) override;
  void Purge() override;

  bool Write(std::span<const std::uint8_t> bytes) override;
  std::size_t BytesWaiting() override;
  std::size_t Read(std::span<std::uint8_t> out) override;

  void Close() override;

 signals:
  // Bytes have arrived (QSerialPort::readyRead), for a front end driven by events.
  void bytesArrived();
  // The device went away; the port has closed itself.
  void lineLost();

 private:
  void OnError(QSerialPort::SerialPortError error);
  bool LineHungUp();
  void PullQueuedBytes();

  QSerialPort port{this};
  PortTimeouts timeouts;
};

}  // namespace corvel
