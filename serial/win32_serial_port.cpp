#include "serial/win32_serial_port.h"

#include <windows.h>

#include <algorithm>

#include "serial/win32_comm_settings.h"

namespace corvel {

Win32SerialPort::~Win32SerialPort() {
  Close();
}

OpenResult Win32SerialPort::Open(std::string_view name) {
  Close();
  // Plain (not overlapped) input and output: every call has ended when it returns.
  OpenResult result;
  HANDLE opened = OpenCommHandle(name, false, result);
  if (opened == INVALID_HANDLE_VALUE) return result;
  handle = opened;
  lostLineError = 0;
  return result;
}

bool Win32SerialPort::IsOpen() const {
  return handle != nullptr;
}

void Win32SerialPort::SetInputQueueSize(std::size_t bytes) {
  if (IsOpen()) SetCommQueues(handle, bytes);
}

void Win32SerialPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (IsOpen()) SetCommTimeoutsFor(handle, timeouts);
}

bool Win32SerialPort::Configure(const LineSettings& settings) {
  return IsOpen() && ConfigureComm(handle, settings);
}

void Win32SerialPort::SetDtr(bool on) {
  if (IsOpen()) SetCommDtr(handle, on);
}

void Win32SerialPort::Purge() {
  if (IsOpen()) PurgeCommBoth(handle);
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
