// The serial port of a front end driven by events (corvel-provision): it says by signals when
// bytes have arrived (bytesArrived) and when its device has gone (lineLost), on each platform
// through what the platform offers: Qt SerialPort's readyRead on Linux, overlapped Win32 reads
// watched by the event loop on Windows. The ports the system lists come from the same place.
#pragma once

#ifdef _WIN32
#include "serial/win32_overlapped_port.h"
#include "serial/win32_port_list.h"
#else
#include "serial/qt_port_list.h"
#include "serial/qt_serial_port.h"
#endif

namespace corvel {

#ifdef _WIN32
using EventSerialPort = Win32OverlappedPort;
using SystemPortLister = Win32PortLister;
#else
using EventSerialPort = QtSerialPort;
using SystemPortLister = QtPortLister;
#endif

}  // namespace corvel
