#include "station/win32_port_place.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>

#include <QString>
#include <array>

#include "serial/win32_device_text.h"

namespace corvel {
namespace {

std::string InstanceId(DEVINST device) {
  std::array<wchar_t, MAX_DEVICE_ID_LEN + 1> id{};
  if (CM_Get_Device_IDW(device, id.data(), MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
  return Utf8(id.data());
}

std::string ParentInstanceId(DEVINST device) {
  DEVINST parent = 0;
  if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS) return {};
  return InstanceId(parent);
}

// The first string of the device's location paths ("PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)").
std::string FirstLocationPath(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  // A list of strings, each ending in a zero, the list in another: the first one is the text up
  // to the first zero.
  std::array<wchar_t, 1024> paths{};
  if (SetupDiGetDeviceRegistryPropertyW(
          devices, &device, SPDRP_LOCATION_PATHS, nullptr, reinterpret_cast<BYTE*>(paths.data()),
          static_cast<DWORD>(sizeof(paths) - 2 * sizeof(wchar_t)), nullptr) == FALSE) {
    return {};
  }
  return Utf8(paths.data());
}

std::optional<PortPlace> FindInClass(const GUID& deviceClass, std::string_view comName) {
  HDEVINFO devices = SetupDiGetClassDevsW(&deviceClass, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<PortPlace> place;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device) != FALSE; ++index) {
    if (QString::fromStdString(PortNameOf(devices, device))
            .compare(QString::fromUtf8(comName.data(), static_cast<qsizetype>(comName.size())),
                     Qt::CaseInsensitive) != 0) {
      continue;
    }
    place = PortPlace{
        .onUsb = EnumeratedByUsb(InstanceId(device.DevInst), ParentInstanceId(device.DevInst)),
        .locationPath = FirstLocationPath(devices, device)};
    break;
  }
  SetupDiDestroyDeviceInfoList(devices);
  return place;
}

bool EnumeratorIsUsb(std::string_view instanceId) {
  const std::string_view enumerator = instanceId.substr(0, instanceId.find('\\'));
  return QString::fromUtf8(enumerator.data(), static_cast<qsizetype>(enumerator.size()))
             .compare(QStringLiteral("USB"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool EnumeratedByUsb(std::string_view deviceId, std::string_view parentId) {
  return EnumeratorIsUsb(deviceId) || EnumeratorIsUsb(parentId);
}

std::optional<PortPlace> FindPortPlace(std::string_view comName) {
  // A USB modem's port (CDC ACM, as some trackers are) is a device of the modems class.
  if (auto place = FindInClass(GUID_DEVCLASS_PORTS, comName)) return place;
  return FindInClass(GUID_DEVCLASS_MODEM, comName);
}

}  // namespace corvel
