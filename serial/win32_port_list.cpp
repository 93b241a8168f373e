/*
 * Collects the serial ports in two passes and returns them sorted by port number. The SetupAPI
 * pass comes first because its entries can carry a description, maker and USB ids; the registry
 * pass then adds just the names not yet in the shared vector, with only name and location filled
 * in. A source that can't be opened adds nothing and reports no error.
 */
#include "serial/win32_port_list.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "serial/win32_device_text.h"

namespace corvel {
namespace {

std::string DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  // The size passed below leaves out the last wide character, so the zero-filled array stays
  // terminated even if the stored text lacks its zero. A property that is missing or too long
  // gives an empty string.
  std::array<wchar_t, 512> text{};
  if (SetupDiGetDeviceRegistryPropertyW(
          devices, &device, property, nullptr, reinterpret_cast<BYTE*>(text.data()),
          static_cast<DWORD>(sizeof(text) - sizeof(wchar_t)), nullptr) == FALSE) {
    return {};
  }
  return Utf8(text.data());
}

// Needs exactly four hex digits right after the tag: "VID_0403&PID_6001" with "VID_" gives 0x0403,
// while "VID_04&P" gives nullopt. The length test keeps begin + 4 inside the text.
std::optional<std::uint16_t> HexAfter(std::string_view text, std::string_view tag) {
  const std::size_t at = text.find(tag);
  if (at == std::string_view::npos || text.size() < at + tag.size() + 4) return std::nullopt;
  std::uint16_t value = 0;
  const char* begin = text.data() + at + tag.size();
  const auto [end, error] = std::from_chars(begin, begin + 4, value, 16);
  if (error != std::errc{} || end != begin + 4) return std::nullopt;
  return value;
}

SystemPort PortNamed(const std::string& name) {
  // CreateFile needs this device prefix for COM10 and above.
  return SystemPort{.location = "\\\\.\\" + name, .name = name};
}

void AddSetupApiPorts(std::vector<SystemPort>& ports) {
  HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA device{};
  // SetupDiEnumDeviceInfo fails unless cbSize is set first.
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device) != FALSE; ++index) {
    const std::string name = PortNameOf(devices, device);
    // The ports class holds printer ports too; only COM ports are serial.
    if (!name.starts_with("COM")) continue;
    SystemPort port = PortNamed(name);
    port.description = DeviceProperty(devices, device, SPDRP_FRIENDLYNAME);
    if (port.description.empty())
      port.description = DeviceProperty(devices, device, SPDRP_DEVICEDESC);
    port.manufacturer = DeviceProperty(devices, device, SPDRP_MFG);
    // The hardware id property is a list of zero-terminated strings; just the first is read.
    ReadUsbIds(DeviceProperty(devices, device, SPDRP_HARDWAREID), port);
    ports.push_back(std::move(port));
  }
  SetupDiDestroyDeviceInfoList(devices);
}

// Ports a driver mapped without a device of the ports class (some virtual ports do).
void AddSerialCommPorts(std::vector<SystemPort>& ports) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  for (DWORD index = 0;; ++index) {
    std::array<wchar_t, 256> valueName{};
    std::array<wchar_t, 64> data{};
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    DWORD dataSize = static_cast<DWORD>(sizeof(data) - sizeof(wchar_t));
    DWORD type = 0;
    const LSTATUS status = RegEnumValueW(key, index, valueName.data(), &nameLength, nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    const std::string name = Utf8(data.data());
    // Also catches a name added earlier in this loop.
    const bool listed =
        std::ranges::any_of(ports, [&name](const SystemPort& port) { return port.name == name; });
    if (!name.empty() && !listed) ports.push_back(PortNamed(name));
  }
  RegCloseKey(key);
}

// Skips three characters unchecked and needs the whole rest to be a number: "COM10" gives 10,
// "COM3A" and "COM" give none. The min keeps begin inside shorter names.
std::optional<unsigned> NumberOf(const std::string& name) {
  unsigned number = 0;
  const char* begin = name.data() + std::min<std::size_t>(3, name.size());
  const auto [end, error] = std::from_chars(begin, name.data() + name.size(), number);
  if (error != std::errc{} || end != name.data() + name.size()) return std::nullopt;
  return number;
}

}  // namespace

void ReadUsbIds(std::string_view hardwareId, SystemPort& port) {
  const auto vendor = HexAfter(hardwareId, "VID_");
  const auto product = HexAfter(hardwareId, "PID_");
  // Both ids or neither: a lone one leaves the port untouched.
  if (!vendor || !product) return;
  port.vendorId = vendor;
  port.productId = product;
}

bool PortNameBefore(const SystemPort& a, const SystemPort& b) {
  const auto numberA = NumberOf(a.name);
  const auto numberB = NumberOf(b.name);
  // Compared as numbers, since text order would put COM10 before COM2. Numbered names precede the
  // others, which sort as text.
  if (numberA && numberB) return *numberA < *numberB;
  if (numberA || numberB) return numberA.has_value();
  return a.name < b.name;
}

std::vector<SystemPort> Win32PortLister::List() {
  std::vector<SystemPort> ports;
  AddSetupApiPorts(ports);
  AddSerialCommPorts(ports);
  std::ranges::sort(ports, PortNameBefore);
  return ports;
}

}  // namespace corvel
