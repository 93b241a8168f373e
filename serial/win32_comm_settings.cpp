#include "serial/win32_comm_settings.h"

#include <array>
#include <cctype>

#include "serial/port_identity.h"

namespace corvel {
namespace {

constexpr std::uint8_t XON = 0x11;
constexpr std::uint8_t XOFF = 0x13;
constexpr WORD FLOW_LIMIT = 100;
// Far longer than any read waits: only queued bytes are asked for.
constexpr DWORD READ_TOTAL_TIMEOUT_MS = 1000;

BYTE ToWinParity(Parity parity) {
  switch (parity) {
    case Parity::Odd:
      return ODDPARITY;
    case Parity::Even:
      return EVENPARITY;
    case Parity::Mark:
      return MARKPARITY;
    case Parity::Space:
      return SPACEPARITY;
    case Parity::None:
      break;
  }
  return NOPARITY;
}

BYTE ToWinStopBits(StopBits stopBits) {
  switch (stopBits) {
    case StopBits::OneAndHalf:
      return ONE5STOPBITS;
    case StopBits::Two:
      return TWOSTOPBITS;
    case StopBits::One:
      break;
  }
  return ONESTOPBIT;
}

std::string SystemText(DWORD error) {
  std::array<char, 256> text{};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text.data(), static_cast<DWORD>(text.size()), nullptr);
  std::string message(text.data(), length);
  while (!message.empty() &&
         (std::isspace(static_cast<unsigned char>(message.back())) != 0 || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(error) : message;
}

}  // namespace

std::string DeviceNamespaceName(std::string_view name) {
  const auto number = ComPortNumber(name);
  return number ? "\\\\.\\COM" + std::to_string(*number) : std::string(name);
}

DCB ApplyLineSettings(DCB driver, const LineSettings& settings) {
  DCB dcb = driver;
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = settings.baudRate;
  dcb.ByteSize = settings.dataBits;
  dcb.Parity = ToWinParity(settings.parity);
  dcb.StopBits = ToWinStopBits(settings.stopBits);
  dcb.fBinary = TRUE;
  // Parity checking stays on; with no parity bit it has nothing to check.
  dcb.fParity = TRUE;
  const bool hardware = settings.flowControl == FlowControl::Hardware;
  const bool software = settings.flowControl == FlowControl::Software;
  dcb.fOutxCtsFlow = hardware ? TRUE : FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = settings.dtrOn ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  dcb.fRtsControl = hardware         ? RTS_CONTROL_HANDSHAKE
                    : settings.rtsOn ? RTS_CONTROL_ENABLE
                                     : RTS_CONTROL_DISABLE;
  dcb.fOutX = software ? TRUE : FALSE;
  dcb.fInX = software ? TRUE : FALSE;
  // Set even when software flow control is off, so that turning it on needs nothing else.
  dcb.XonChar = static_cast<char>(XON);
  dcb.XoffChar = static_cast<char>(XOFF);
  dcb.XonLim = FLOW_LIMIT;
  dcb.XoffLim = FLOW_LIMIT;
  return dcb;
}

COMMTIMEOUTS CommTimeoutsFor(const PortTimeouts& timeouts) {
  COMMTIMEOUTS result{};
  result.ReadIntervalTimeout = MAXDWORD;
  result.ReadTotalTimeoutMultiplier = 0;
  result.ReadTotalTimeoutConstant = READ_TOTAL_TIMEOUT_MS;
  result.WriteTotalTimeoutMultiplier = static_cast<DWORD>(timeouts.writePerByte.count());
  result.WriteTotalTimeoutConstant = 0;
  return result;
}

OpenResult DescribeOpenError(DWORD error, std::string_view name) {
  const std::string port(name);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {OpenError::NoSuchDevice, "No such port: " + port + "."};
    // A port is opened without sharing: a second open is refused, whoever holds it.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return {OpenError::InUse,
              port +
                  " is in use by another program. Close that program, then open the port "
                  "again."};
    default:
      return {OpenError::Other, "Cannot open " + port + ": " + SystemText(error) + "."};
  }
}

bool MeansDeviceGone(DWORD error) {
  switch (error) {
    case ERROR_BAD_COMMAND:  // the usual answer of a USB serial driver whose device left
    case ERROR_DEVICE_REMOVED:
    case ERROR_OPERATION_ABORTED:  // the driver cancelled the call as the device went
    case ERROR_ACCESS_DENIED:      // after a successful open: the handle's device is gone
    case ERROR_INVALID_HANDLE:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY:  // Wine's answer when the far end of its terminal has hung up
      return true;
    default:
      return false;
  }
}

HANDLE OpenCommHandle(std::string_view name, bool overlapped, OpenResult& result) {
  const std::string device = DeviceNamespaceName(name);
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | (overlapped ? FILE_FLAG_OVERLAPPED : 0);
  HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    result = DescribeOpenError(GetLastError(), name);
    return handle;
  }
  result = {};
  SetCommMask(handle, EV_RXCHAR);
  return handle;
}

void SetCommQueues(HANDLE handle, std::size_t inputBytes) {
  SetupComm(handle, static_cast<DWORD>(inputBytes), static_cast<DWORD>(PORT_QUEUE_SIZE));
}

void SetCommTimeoutsFor(HANDLE handle, const PortTimeouts& timeouts) {
  COMMTIMEOUTS commTimeouts = CommTimeoutsFor(timeouts);
  SetCommTimeouts(handle, &commTimeouts);
}

bool ConfigureComm(HANDLE handle, const LineSettings& settings) {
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

void SetCommDtr(HANDLE handle, bool on) {
  EscapeCommFunction(handle, on ? SETDTR : CLRDTR);
}

void PurgeCommBoth(HANDLE handle) {
  PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

}  // namespace corvel
