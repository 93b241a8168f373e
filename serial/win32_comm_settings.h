// The Win32 structures the serial backends hand the driver, and what the driver's error codes
// mean: pure functions over <windows.h> types, so they are tested by value. Below them, the calls
// on an open handle that both backends make, plain (the window) or overlapped (corvel-provision).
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

// CreateFileA on the device-namespace name: exclusive, read and write, written through, and
// overlapped when asked; then the event mask (EV_RXCHAR) the driver expects of a port that
// receives. INVALID_HANDLE_VALUE, with the operator's reason in `result`, when it fails.
HANDLE OpenCommHandle(std::string_view name, bool overlapped, OpenResult& result);
// SetupComm: the input queue as given, the output queue PORT_QUEUE_SIZE.
void SetCommQueues(HANDLE handle, std::size_t inputBytes);
void SetCommTimeoutsFor(HANDLE handle, const PortTimeouts& timeouts);
// The line settings over the driver's own (GetCommState, SetCommState), then DTR and RTS; false
// when the driver refuses the settings.
bool ConfigureComm(HANDLE handle, const LineSettings& settings);
void SetCommDtr(HANDLE handle, bool on);
// Discards everything queued in both directions and ends the reads and writes under way.
void PurgeCommBoth(HANDLE handle);

}  // namespace corvel
