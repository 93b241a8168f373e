// What the Win32 backend hands the driver, and how it reads the driver's errors and lists.
#include "serial/win32_comm_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "serial/win32_port_list.h"

namespace corvel {
namespace {

// Feeds plain values to the helpers behind the Win32 serial port and checks what comes back. The
// first tests cover what goes to Windows: the device path, the DCB and the time-outs. The middle
// ones cover system error codes, which are read one way when opening a port and another way once
// it is open. The last two cover the port list: USB ids taken from a hardware id, and the sort
// order.
TEST(Win32CommSettingsTest, DeviceNamespaceNamesReachEveryComPort) {
  const struct {
    std::string_view name;
    std::string_view device;
  } cases[] = {
      {"COM1", R"(\\.\COM1)"},
      {"COM12", R"(\\.\COM12)"},  // 10 and up open only by this form
      {"com23", R"(\\.\COM23)"},
      {R"(\\.\COM3)", R"(\\.\COM3)"},  // a listed port's location is left alone
      {"COM0", "COM0"},
      {"COM", "COM"},
      {"COM1x", "COM1x"},
      {"LPT1", "LPT1"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceNamespaceName(c.name), c.device) << c.name;
}

TEST(Win32CommSettingsTest, LineSettingsAreAppliedOverTheDriversAndTheRestIsKept) {
  // Each setting that must be overwritten starts at a value other than the expected one, for
  // instance 7 data bits against 8, so a field passed through unchanged fails the test.
  DCB driver{};
  driver.BaudRate = 115200;
  driver.ByteSize = 7;
  driver.Parity = EVENPARITY;
  driver.StopBits = TWOSTOPBITS;
  driver.fOutxCtsFlow = TRUE;
  driver.fOutxDsrFlow = TRUE;
  driver.fRtsControl = RTS_CONTROL_HANDSHAKE;
  driver.fOutX = TRUE;
  driver.fInX = TRUE;
  driver.fAbortOnError = TRUE;  // not ours: kept
  driver.EofChar = 0x1A;        // not ours: kept

  const DCB dcb = ApplyLineSettings(driver, LineSettings{});
  // The input left this at zero, so the function has to fill it in; Windows expects the caller to
  // state the structure's size here.
  EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fBinary, 1u);
  EXPECT_EQ(dcb.fParity, 1u);
  EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
  EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fOutX, 0u);
  EXPECT_EQ(dcb.fInX, 0u);
  EXPECT_EQ(dcb.XonChar, 0x11);
  EXPECT_EQ(dcb.XoffChar, 0x13);
  EXPECT_EQ(dcb.XonLim, 100);
  EXPECT_EQ(dcb.XoffLim, 100);
  EXPECT_EQ(dcb.fAbortOnError, 1u);
  EXPECT_EQ(dcb.EofChar, 0x1A);
}

TEST(Win32CommSettingsTest, ReadsTakeWhatIsQueuedAndWritesHaveTwoMillisecondsAByte) {
  const COMMTIMEOUTS t = CommTimeoutsFor(PortTimeouts{});
  EXPECT_EQ(t.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 1000u);
  // At 9600 baud with 8 data bits, no parity and one stop bit, a byte is 10 bits or about 1.04 ms,
  // so 2 ms leaves nearly double. A 200-byte write gets 400 ms in total, as the constant adds
  // nothing.
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 2u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 0u);
}

TEST(Win32CommSettingsTest, OpenErrorsAreToldInTheOperatorsWords) {
  const struct {
    DWORD error;
    OpenError kind;
    std::string_view detailStart;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, OpenError::NoSuchDevice, "No such port: COM7."},
      {ERROR_PATH_NOT_FOUND, OpenError::NoSuchDevice, "No such port: COM7."},
      {ERROR_ACCESS_DENIED, OpenError::InUse, "COM7 is in use by another program."},
      {ERROR_SHARING_VIOLATION, OpenError::InUse, "COM7 is in use by another program."},
      {ERROR_INVALID_NAME, OpenError::Other, "Cannot open COM7: "},
  };
  for (const auto& c : cases) {
    const OpenResult result = DescribeOpenError(c.error, "COM7");
    EXPECT_EQ(result.error, c.kind) << c.error;
    // Only the start is compared, because the last row leaves the text after its colon open; the
    // two checks below still hold it to one line ending in a full stop.
    EXPECT_TRUE(result.detail.starts_with(c.detailStart)) << result.detail;
    EXPECT_TRUE(result.detail.ends_with(".")) << result.detail;
    EXPECT_EQ(result.detail.find('\n'), std::string::npos) << result.detail;
  }
}

TEST(Win32CommSettingsTest, OnlyErrorsOfAVanishedDeviceCountAsALostLine) {
  // ERROR_ACCESS_DENIED stands for a busy port in the open test above but for a vanished device
  // here, so the two readings can't share one table.
  for (DWORD gone :
       {ERROR_BAD_COMMAND, ERROR_DEVICE_REMOVED, ERROR_OPERATION_ABORTED, ERROR_ACCESS_DENIED,
        ERROR_INVALID_HANDLE, ERROR_GEN_FAILURE, ERROR_DEVICE_NOT_CONNECTED, ERROR_NOT_READY}) {
    EXPECT_TRUE(MeansDeviceGone(gone)) << gone;
  }
  // A write cut short by its time-out, or a line error, leaves the port usable.
  for (DWORD kept : {static_cast<DWORD>(ERROR_SUCCESS), static_cast<DWORD>(ERROR_TIMEOUT),
                     static_cast<DWORD>(ERROR_SEM_TIMEOUT), static_cast<DWORD>(ERROR_IO_PENDING),
                     static_cast<DWORD>(ERROR_INVALID_PARAMETER)}) {
    EXPECT_FALSE(MeansDeviceGone(kept)) << kept;
  }
}

TEST(Win32PortListTest, UsbIdsAreReadFromTheHardwareId) {
  SystemPort ftdi;
  ReadUsbIds(R"(FTDIBUS\VID_0403+PID_6001+A50285BIA\0000)", ftdi);
  EXPECT_EQ(ftdi.vendorId, 0x0403);
  EXPECT_EQ(ftdi.productId, 0x6001);
  EXPECT_TRUE(ftdi.IsUsbAdapter());

  SystemPort ch340;
  ReadUsbIds(R"(USB\VID_1A86&PID_7523&REV_0264)", ch340);
  EXPECT_EQ(ch340.vendorId, 0x1a86);
  EXPECT_EQ(ch340.productId, 0x7523);

  // No vendor field, too few digits, and digits that aren't hex. The product id in the last one is
  // well formed, yet the port must still not count as a USB adapter.
  for (std::string_view legacy : {R"(ACPI\PNP0501)", R"(USB\VID_12)", R"(USB\VID_XYZW&PID_0001)"}) {
    SystemPort port;
    ReadUsbIds(legacy, port);
    EXPECT_FALSE(port.vendorId.has_value()) << legacy;
    EXPECT_FALSE(port.IsUsbAdapter()) << legacy;
  }
}

TEST(Win32PortListTest, PortsAreInTheOrderOfTheirNumbers) {
  std::vector<SystemPort> ports = {
      {.name = "COM10"}, {.name = "CNCA0"}, {.name = "COM2"}, {.name = "COM1"}};
  // Plain text order would give CNCA0, COM1, COM10, COM2. The comparison must rank COM ports by
  // the value of their number and put the other name last.
  std::ranges::sort(ports, PortNameBefore);
  std::vector<std::string> names;
  for (const auto& p : ports) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM10", "CNCA0"}));
}

}  // namespace
}  // namespace corvel
