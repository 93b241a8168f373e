// Plugs trackers as a USB serial adapter's driver does: for each port from COM<first> on, adds a
// value naming it to the registry's serial-device map, prints the moment just before (microseconds
// of the Unix epoch, the clock the Linux side reads too), keeps it plugged for a while, then
// removes the value. For bench/windows/station-plug-latency.
//
//   serialcomm-plug FIRST COUNT [PLUGGED_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const wchar_t* MAP_PATH = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
// Between FILETIME's epoch (1601) and the Unix one, in its 100 ns units.
constexpr unsigned long long UNIX_EPOCH_IN_FILETIME = 116444736000000000ULL;

unsigned long long UnixMicroseconds() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - UNIX_EPOCH_IN_FILETIME) / 10;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: serialcomm-plug FIRST COUNT [PLUGGED_MS]\n");
    return 2;
  }
  const int first = std::atoi(argv[1]);
  const int count = std::atoi(argv[2]);
  const DWORD pluggedMs = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 500;
  HKEY map = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, MAP_PATH, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE,
                      nullptr, &map, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "serialcomm-plug: cannot open the serial-device map\n");
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const std::wstring port = L"COM" + std::to_wstring(first + i);
    const std::wstring value = L"\\Device\\CorvelBench" + std::to_wstring(first + i);
    const auto size = static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t));
    const unsigned long long at = UnixMicroseconds();
    RegSetValueExW(map, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                   size);
    std::printf("plugged %d %llu\n", first + i, at);
    std::fflush(stdout);
    Sleep(pluggedMs);
    RegDeleteValueW(map, value.c_str());
    Sleep(200);
  }
  RegCloseKey(map);
  return 0;
}
