#include "serial/win32_serial_port.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "serial/win32_comm_settings.h"

namespace corvel {

Win32SerialPort::~Win32SerialPort() {
  Close();
}

OpenResult Win32SerialPort::Open(std::string_view name) {
  Close();
  const std::string device = DeviceNamespaceName(name);
  // Exclusive, plain (not overlapped) input and output; written through to the device.
  HANDLE opened =
      CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return DescribeOpenError(GetLastError(), name);
  handle = opened;
  lostLineError = 0;
  // Nothing waits for port events (replies are polled), but the mask is what the driver expects
  // of a port that receives.
  SetCommMask(handle, EV_RXCHAR);
  return {};
}

bool Win32SerialPort::IsOpen() const {
  return handle != nullptr;
}

void Win32SerialPort::SetInputQueueSize(std::size_t bytes) {
  if (!IsOpen()) return;
  SetupComm(handle, static_cast<DWORD>(bytes), static_cast<DWORD>(PORT_QUEUE_SIZE));
}

void Win32SerialPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (!IsOpen()) return;
  COMMTIMEOUTS commTimeouts = CommTimeoutsFor(timeouts);
  SetCommTimeouts(handle, &commTimeouts);
}

bool Win32SerialPort::Configure(const LineSettings& settings) {
  if (!IsOpen()) return false;
  DCB driver{};
  driver.DCBlength = sizeof(DCB);
  // A driver that cannot report its settings still gets ours on top of zeroes.
  GetCommState(handle, &driver);
  DCB wanted = ApplyLineSettings(driver, settings);
  if (SetCommState(handle, &wanted) == FALSE) return false;
  // A pseudo-terminal (Wine) or an adapter without modem lines refuses these; the line works.
  EscapeCommFunction(handle, settings.dtrOn ? SETDTR : CLRDTR);
  if (settings.flowControl != FlowControl::Hardware) {
    EscapeCommFunction(handle, settings.rtsOn ? SETRTS : CLRRTS);
  }
  return true;
}

void Win32SerialPort::SetDtr(bool on) {
  if (IsOpen()) EscapeCommFunction(handle, on ? SETDTR : CLRDTR);
}

void Win32SerialPort::Purge() {
  if (IsOpen()) {
    PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  }
}

bool Win32SerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return false;
  DWORD written = 0;
  // The count written is not compared: a write cut short by its time-out is retransmitted by
  // the exchange like a lost frame.
  if (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) !=
      FALSE) {
    return true;
  }
  OnCallFailed(GetLastError());
  return false;
}

std::size_t Win32SerialPort::BytesWaiting() {
  if (!IsOpen()) return 0;
  DWORD errors = 0;
  COMSTAT status{};
  // Also clears the line's error flags, which nothing else looks at.
  if (ClearCommError(handle, &errors, &status) == FALSE) {
    OnCallFailed(GetLastError());
    return 0;
  }
  return status.cbInQue;
}

std::size_t Win32SerialPort::Read(std::span<std::uint8_t> out) {
  if (!IsOpen() || out.empty()) return 0;
  // Only what is queued: ReadFile then returns at once instead of waiting for the rest.
  const std::size_t count = std::min(out.size(), BytesWaiting());
  if (count == 0) return 0;
  DWORD read = 0;
  if (ReadFile(handle, out.data(), static_cast<DWORD>(count), &read, nullptr) == FALSE) {
    const DWORD error = GetLastError();
    DWORD errors = 0;
    ClearCommError(handle, &errors, nullptr);
    OnCallFailed(error);
    return 0;
  }
  return read;
}

void Win32SerialPort::Close() {
  if (!IsOpen()) return;
  CloseHandle(handle);
  handle = nullptr;
}

void Win32SerialPort::OnCallFailed(unsigned long error) {
  if (!MeansDeviceGone(error)) return;
  lostLineError = error;
  Close();
}

}  // namespace corvel
