// The Win32 structures the serial backend hands the driver, and what the driver's error codes
// mean to the window: pure functions over <windows.h> types, so they are tested by value.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "serial/serial_port.h"

namespace corvel {

// "COMn" (any case, n >= 1) in the device namespace, \\.\COMn, which reaches COM10 and up as
// well as COM1 to COM9; any other name (already \\.\COM3, or a device path) is left as it is.
std::string DeviceNamespaceName(std::string_view name);

// `driver` as the driver reported it, with the line settings applied: every field the tool does
// not set keeps the driver's value.
DCB ApplyLineSettings(DCB driver, const LineSettings& settings);

// Reads return what is queued; writes may take the time-out's per-byte allowance.
COMMTIMEOUTS CommTimeoutsFor(const PortTimeouts& timeouts);

// The operator's reason for a failed CreateFileA, by its GetLastError code.
OpenResult DescribeOpenError(DWORD error, std::string_view name);

// A read or write failed because the device is gone (a USB adapter pulled out, its driver
// unloaded): the port cannot recover and is closed.
bool MeansDeviceGone(DWORD error);

}  // namespace corvel
