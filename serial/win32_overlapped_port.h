// The serial port on the Win32 communications functions with overlapped input and output, for a
// front end driven by events on Windows: what QtSerialPort's readyRead is on Linux, where the
// Windows build has no Qt SerialPort.
//
//   one-byte ReadFile, overlapped ─► its event ─► QWinEventNotifier ─► that byte, then
//   ClearCommError + ReadFile of what is queued ─► the port's buffer ─► bytesArrived ─► the next
//   one-byte ReadFile
//
// A one-byte read is always under way while the port is open: it ends as soon as a byte arrives.
// On an idle line it ends with the read time-out (1 s) and is simply started again. An overlapped
// WaitCommEvent(EV_RXCHAR) would be the classic signal, but under Wine on a pseudo-terminal it
// ends at once as cancelled, every time. Writes wait for their overlapped WriteFile, at most the
// write time-out. A call that fails because the device is gone closes the port and, from the
// event loop, emits lineLost.
#pragma once

#include <QObject>
#include <QWinEventNotifier>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "serial/serial_port.h"

namespace corvel {

class Win32OverlappedPort final : public QObject, public SerialPort {
  Q_OBJECT

 public:
  explicit Win32OverlappedPort(QObject* parent = nullptr);
  ~Win32OverlappedPort() override;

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

  // The GetLastError code of the failure that closed the port as gone; 0 while none has.
  unsigned long LostLineError() const { return lostLineError; }

 signals:
  // Bytes have arrived; emitted from the event loop only.
  void bytesArrived();
  // The device went away; the port has closed itself.
  void lineLost();

 private:
  // The handle, the overlapped structures and their events: <windows.h> stays out of this
  // header, since its macros collide with names elsewhere.
  struct Io;

  void OnReadEnded();
  // The one-byte read's byte, once it has ended, then what the driver has queued; the next
  // one-byte read is started after them. Nothing while the one-byte read is still under way:
  // the driver then holds nothing, since a byte would have ended it first.
  void Collect();
  void TakeQueued();
  void StartRead();
  // Cancels the one-byte read and waits for it to end (a byte it took is kept).
  void StopRead();
  void LoseLine(unsigned long error);

  std::unique_ptr<Io> io;
  QWinEventNotifier readEnded{this};
  std::vector<std::uint8_t> received;
  unsigned long lostLineError = 0;
};

}  // namespace corvel
