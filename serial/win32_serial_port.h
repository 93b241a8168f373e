// The serial port on the Win32 communications functions, for the Windows build.
//
// The port is opened for plain (not overlapped) calls: a read asks only for what ClearCommError
// says is queued, so it returns at once, and a write returns when the driver has taken the bytes
// or the write time-out has run out. A read or write that fails because the device is gone
// closes the port, so the window sees it closed and stops writing to it.
#pragma once

#include <string_view>

#include "serial/serial_port.h"

namespace corvel {

class Win32SerialPort final : public SerialPort {
 public:
  Win32SerialPort() = default;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;
  // Releases the handle alone, as Close does.
  ~Win32SerialPort() override;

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

 private:
  // Closes the port when `error` says its device has gone.
  void OnCallFailed(unsigned long error);

  // The Win32 HANDLE; <windows.h> stays out of this header, since its macros (MessageBox among
  // them) collide with the window's own names.
  void* handle = nullptr;
  unsigned long lostLineError = 0;
};

}  // namespace corvel
