#include "serial/win32_comm_settings.h"

#include <array>
#include <cctype>
#include <charconv>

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
  constexpr std::string_view PREFIX = "COM";
  if (name.size() <= PREFIX.size()) return std::string(name);
  for (std::size_t i = 0; i < PREFIX.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != PREFIX[i]) return std::string(name);
  }
  const std::string_view digits = name.substr(PREFIX.size());
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size() || number == 0) {
    return std::string(name);
  }
  return "\\\\.\\COM" + std::to_string(number);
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

}  // namespace corvel
