// What Windows keeps about a device, read as text the same way by the port list and the station:
// wide strings as UTF-8, and a port's COM name from its device's own registry key.
#pragma once

#include <windows.h>
// After <windows.h>, which it needs.
#include <setupapi.h>

#include <string>

namespace corvel {

// Windows' wide text as UTF-8.
std::string Utf8(const wchar_t* text);

// The "PortName" value of the device's own key: COM3; empty when it has none.
std::string PortNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device);

}  // namespace corvel
