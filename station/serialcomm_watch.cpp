#include "station/serialcomm_watch.h"

#include <windows.h>

#include <QString>
#include <array>

#include "station/win32_port_place.h"

namespace corvel {
namespace {

constexpr const wchar_t* MAP_PATH = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
constexpr const wchar_t* ABOVE_MAP_PATH = L"HARDWARE\\DEVICEMAP";

std::string SystemReason(LSTATUS status) {
  return qt_error_string(static_cast<int>(status)).toStdString();
}

// The event is set at the key's next change (of the kinds in `filter`); asked once per change.
bool NotifyNextChange(HKEY key, DWORD filter, HANDLE event, std::string& error) {
  const LSTATUS status = RegNotifyChangeKeyValue(key, FALSE, filter, event, TRUE);
  if (status == ERROR_SUCCESS) return true;
  error = "cannot watch the serial-device map: " + SystemReason(status);
  return false;
}

// Value name (the port's device, \Device\VCP0) -> its COM name.
std::map<std::string, std::string> ReadMap(HKEY map) {
  std::map<std::string, std::string> values;
  for (DWORD index = 0;; ++index) {
    std::array<wchar_t, 256> name{};
    std::array<wchar_t, 64> data{};
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(sizeof(data) - sizeof(wchar_t));
    DWORD type = 0;
    const LSTATUS status = RegEnumValueW(map, index, name.data(), &nameLength, nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &dataSize);
    // Too long for a COM name or a device's name: not a port's value.
    if (status == ERROR_MORE_DATA) continue;
    // No more values, or the map gone: the next notification says which.
    if (status != ERROR_SUCCESS) break;
    if (type != REG_SZ) continue;
    const std::string comName = QString::fromWCharArray(data.data()).toStdString();
    if (!comName.empty()) values[QString::fromWCharArray(name.data()).toStdString()] = comName;
  }
  return values;
}

}  // namespace

struct SerialCommWatch::Io {
  // Manual reset: set until the next change is asked for.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HKEY map = nullptr;
  HKEY aboveMap = nullptr;  // open only while the map is awaited

  Io() = default;
  ~Io() {
    if (map != nullptr) RegCloseKey(map);
    if (aboveMap != nullptr) RegCloseKey(aboveMap);
    CloseHandle(event);
  }
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;
};

SerialCommWatch::SerialCommWatch(QObject* parent) : QObject(parent), io(std::make_unique<Io>()) {
  changed.setHandle(io->event);
  changed.setEnabled(false);
  connect(&changed, &QWinEventNotifier::activated, this, &SerialCommWatch::Signalled);
}

SerialCommWatch::~SerialCommWatch() {
  changed.setEnabled(false);
}

bool SerialCommWatch::Start(bool includePresent, std::string& error) {
  if (io->event == nullptr) {
    error = "cannot watch the serial-device map: " + SystemReason(GetLastError());
    return false;
  }
  // Asking for the next change before reading: a port that starts in between is not missed.
  if (!Arm(error)) return false;
  if (io->map != nullptr) Compare(ReadMap(io->map), includePresent);
  changed.setEnabled(true);
  return true;
}

bool SerialCommWatch::Arm(std::string& error) {
  if (io->map == nullptr) {
    // The map is made when the first serial port of the session starts: until then its
    // creation is awaited, asked for before looking, so that it is not missed in between.
    if (io->aboveMap == nullptr) {
      const LSTATUS opened =
          RegOpenKeyExW(HKEY_LOCAL_MACHINE, ABOVE_MAP_PATH, 0, KEY_NOTIFY, &io->aboveMap);
      if (opened != ERROR_SUCCESS) {
        io->aboveMap = nullptr;
        error = "cannot watch the serial-device map: " + SystemReason(opened);
        return false;
      }
    }
    if (!NotifyNextChange(io->aboveMap, REG_NOTIFY_CHANGE_NAME, io->event, error)) return false;
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, MAP_PATH, 0, KEY_QUERY_VALUE | KEY_NOTIFY, &io->map);
    if (opened == ERROR_FILE_NOT_FOUND) {
      io->map = nullptr;
      return true;
    }
    if (opened != ERROR_SUCCESS) {
      io->map = nullptr;
      error = "cannot read the serial-device map: " + SystemReason(opened);
      return false;
    }
    RegCloseKey(io->aboveMap);
    io->aboveMap = nullptr;
  }
  return NotifyNextChange(io->map, REG_NOTIFY_CHANGE_LAST_SET, io->event, error);
}

void SerialCommWatch::Signalled() {
  ResetEvent(io->event);
  std::string error;
  if (!Arm(error)) {
    changed.setEnabled(false);
    if (onLost) onLost(error);
    return;
  }
  // Every port in a map made since the start started after it.
  if (io->map != nullptr) Compare(ReadMap(io->map), true);
}

void SerialCommWatch::Compare(const std::map<std::string, std::string>& now, bool announce) {
  // Gone, or its value names another port now: that port went away.
  for (auto seen = ports.begin(); seen != ports.end();) {
    const auto found = now.find(seen->first);
    if (found != now.end() && found->second == seen->second.comName) {
      ++seen;
      continue;
    }
    const std::string slot = seen->second.slot;
    seen = ports.erase(seen);
    if (!slot.empty() && onUnplugged) onUnplugged(slot);
  }
  for (const auto& [valueName, comName] : now) {
    if (ports.contains(valueName)) continue;
    Port& port = ports[valueName];
    port.comName = comName;
    if (announce) Plug(port);
  }
}

void SerialCommWatch::Plug(Port& port) {
  const auto place = FindPortPlace(port.comName);
  if (place && !place->onUsb) return;
  port.slot = place && !place->locationPath.empty() ? place->locationPath : port.comName;
  // The COM name is what the serial backends open (\\.\COMn, so that COM10 and up open too) and
  // names the port alone while it is present.
  if (onPlugged) onPlugged(PluggedEntry{port.slot, port.comName, port.comName});
}

}  // namespace corvel
