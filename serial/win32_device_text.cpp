/*
 * Reads the wide text Windows keeps about devices into UTF-8 strings; a failed lookup comes back
 * empty.
 */
#include "serial/win32_device_text.h"

#include <array>

namespace corvel {

std::string Utf8(const wchar_t* text) {
  // Length -1 counts the terminating zero too: COM3 gives 5, empty text 1, a failure 0.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  result.pop_back();  // the terminating zero
  return result;
}

std::string PortNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  std::array<wchar_t, 64> name{};
  // One element held back (126 of 128 bytes) keeps a final zero, since registry strings may be
  // stored unterminated.
  DWORD size = static_cast<DWORD>(sizeof(name) - sizeof(wchar_t));
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                          reinterpret_cast<BYTE*>(name.data()), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? Utf8(name.data()) : std::string{};
}

}  // namespace corvel
