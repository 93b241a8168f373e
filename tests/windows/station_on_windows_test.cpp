// The station on Windows, under Wine: a tracker is plugged as a USB serial adapter's driver plugs
// it, a value added to the registry's serial-device map by another process (reg.exe) naming a COM
// port that the prefix maps to tracker-sim's pseudo-terminal (with_tracker.sh), and unplugged by
// the value's removal; a port of the machine's own is a device registered with SetupAPI. Every
// case shares the Wine prefix with the tests running beside it: each uses value names and COM
// names of its own and looks only at what concerns them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "profile/profile_steps.h"
#include "station/serialcomm_watch.h"
#include "station/station.h"
#include "station/win32_port_place.h"
#include "tests/support/run_events.h"

// After the rest: its macros collide with names elsewhere.
#include <windows.h>
// After <windows.h>, which they need.
#include <devguid.h>
#include <setupapi.h>

namespace corvel {
namespace {

using testing::RunEventsUntil;

const QString SERIAL_MAP = QStringLiteral("HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM");

bool Reg(const QStringList& arguments) {
  QProcess reg;
  reg.start(QStringLiteral("reg.exe"), arguments);
  return reg.waitForFinished(120'000) && reg.exitStatus() == QProcess::NormalExit &&
         reg.exitCode() == 0;
}

// The values a case adds to the serial-device map, each removed again when the case ends.
class MapValues {
 public:
  ~MapValues() {
    for (const QString& name : added) Reg({"delete", SERIAL_MAP, "/v", name, "/f"});
  }
  // What a port's driver does when its port starts (again, for a value already there).
  void Add(const QString& name, const std::string& comName) {
    ASSERT_TRUE(Reg({"add", SERIAL_MAP, "/v", name, "/t", "REG_SZ", "/d",
                     QString::fromStdString(comName), "/f"}))
        << "reg add " << name.toStdString();
    added.insert(name);
  }
  // What it does when the port goes.
  void Remove(const QString& name) {
    ASSERT_TRUE(Reg({"delete", SERIAL_MAP, "/v", name, "/f"}))
        << "reg delete " << name.toStdString();
    added.erase(name);
  }

 private:
  std::set<QString> added;
};

// Runs the event loop until `done`; false when it is not done within `limitMs`.
std::string MappedPort() {
  const char* port = std::getenv("CORVEL_E2E_PORT");
  return port != nullptr ? port : "";
}

// What a watch reported of the COM names a case owns; anything else in the map is another's.
struct Heard {
  explicit Heard(std::set<std::string> comNames) : own(std::move(comNames)) {}

  std::set<std::string> own;
  std::vector<PluggedEntry> plugged;
  std::vector<std::string> unplugged;

  void Listen(SlotWatch& watch) {
    watch.onPlugged = [this](const PluggedEntry& entry) {
      if (own.contains(entry.device)) plugged.push_back(entry);
    };
    watch.onUnplugged = [this](const std::string& slot) {
      if (own.contains(slot)) unplugged.push_back(slot);
    };
  }
  bool PluggedIn(const std::string& comName) const {
    return std::ranges::any_of(plugged,
                               [&](const PluggedEntry& entry) { return entry.device == comName; });
  }
  bool Unplugged(const std::string& slot) const {
    return std::ranges::find(unplugged, slot) != unplugged.end();
  }
};

// A port of the machine's own, as SetupAPI lists it: a device of the ports class enumerated by
// ROOT, with its COM name. Removed again when the case ends.
class MachinePort {
 public:
  explicit MachinePort(const wchar_t* comName) {
    devices = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    device.cbSize = sizeof(device);
    registered = devices != INVALID_HANDLE_VALUE &&
                 SetupDiCreateDeviceInfoW(devices, L"PORTS", &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                          DICD_GENERATE_ID, &device) != FALSE &&
                 SetupDiRegisterDeviceInfo(devices, &device, 0, nullptr, nullptr, nullptr) != FALSE;
    if (!registered) return;
    HKEY key =
        SetupDiCreateDevRegKeyW(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) return;
    const auto size = static_cast<DWORD>((std::wcslen(comName) + 1) * sizeof(wchar_t));
    named = RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(comName),
                           size) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~MachinePort() {
    if (registered) SetupDiRemoveDevice(devices, &device);
    if (devices != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(devices);
  }
  MachinePort(const MachinePort&) = delete;
  MachinePort& operator=(const MachinePort&) = delete;

  bool Ready() const { return registered && named; }

 private:
  HDEVINFO devices = INVALID_HANDLE_VALUE;
  SP_DEVINFO_DATA device{};
  bool registered = false;
  bool named = false;
};

TEST(SerialCommWatch, APortSetupApiPlacesOffUsbIsLeftAloneOneItDoesNotKnowIsTaken) {
  MachinePort machinePort(L"COM39");
  ASSERT_TRUE(machinePort.Ready());
  const auto place = FindPortPlace("COM39");
  ASSERT_TRUE(place.has_value());
  EXPECT_FALSE(place->onUsb);
  EXPECT_FALSE(FindPortPlace("COM40").has_value());

  MapValues map;
  SerialCommWatch watch;
  Heard heard({"COM39", "COM40"});
  heard.Listen(watch);
  std::string error;
  ASSERT_TRUE(watch.Start(false, error)) << error;
  map.Add(QStringLiteral("\\Device\\CorvelTestMachinePort"), "COM39");
  map.Add(QStringLiteral("\\Device\\CorvelTestUnknownPort"), "COM40");
  ASSERT_TRUE(RunEventsUntil([&] { return heard.PluggedIn("COM40"); }));
  EXPECT_FALSE(heard.PluggedIn("COM39"));
}

TEST(SerialCommWatch, PortsPresentAtTheStartAreLeftAloneUnlessIncludePresent) {
  struct Case {
    bool includePresent;
    std::string present;  // in the map before the start
    std::string later;    // added after it
  };
  for (const Case& c : {Case{false, "COM33", "COM34"}, Case{true, "COM35", "COM36"}}) {
    SCOPED_TRACE(c.includePresent ? "includePresent" : "without includePresent");
    const QString presentValue = QString::fromStdString("\\Device\\CorvelTest" + c.present);
    const QString laterValue = QString::fromStdString("\\Device\\CorvelTest" + c.later);
    MapValues map;
    map.Add(presentValue, c.present);
    SerialCommWatch watch;
    Heard heard({c.present, c.later});
    heard.Listen(watch);
    std::string error;
    ASSERT_TRUE(watch.Start(c.includePresent, error)) << error;

    // The port added later is seen after the map has been read again: by then the one present
    // has been looked at.
    map.Add(laterValue, c.later);
    ASSERT_TRUE(RunEventsUntil([&] { return heard.PluggedIn(c.later); }));
    EXPECT_EQ(heard.PluggedIn(c.present), c.includePresent);
    // Wine's ports are unknown to SetupAPI: taken, the slot named by the COM name.
    for (const PluggedEntry& entry : heard.plugged) {
      EXPECT_EQ(entry.slot, entry.device);
      EXPECT_EQ(entry.deviceKey, entry.device);
    }

    // A port left alone is not reported gone either.
    map.Remove(presentValue);
    map.Remove(laterValue);
    ASSERT_TRUE(RunEventsUntil([&] { return heard.Unplugged(c.later); }));
    EXPECT_EQ(heard.Unplugged(c.present), c.includePresent);
  }
}

TEST(SerialCommWatch, AValueThatNamesAnotherPortIsThatPortPluggedAndTheFormerGone) {
  MapValues map;
  SerialCommWatch watch;
  Heard heard({"COM37", "COM38"});
  heard.Listen(watch);
  std::string error;
  ASSERT_TRUE(watch.Start(false, error)) << error;
  const QString value = QStringLiteral("\\Device\\CorvelTestRenamed");

  map.Add(value, "COM37");
  ASSERT_TRUE(RunEventsUntil([&] { return heard.PluggedIn("COM37"); }));
  map.Add(value, "COM38");
  ASSERT_TRUE(RunEventsUntil([&] { return heard.PluggedIn("COM38"); }));
  EXPECT_EQ(heard.unplugged, std::vector<std::string>{"COM37"});
  map.Remove(value);
  ASSERT_TRUE(RunEventsUntil([&] { return heard.Unplugged("COM38"); }));
}

TEST(SerialCommWatch, AStationAskedToWatchAFolderDoesNotStart) {
  StationPlan plan;
  plan.watchDir = QStringLiteral("C:\\slots");
  Station station(plan);
  std::string error;
  EXPECT_FALSE(station.Start(error));
  EXPECT_NE(error.find("not supported on Windows"), std::string::npos) << error;
}

TEST(Win32PortPlace, OnUsbWhenTheDeviceOrTheOneItSitsDirectlyUnderIsEnumeratedByUsb) {
  struct Case {
    const char* what;
    const char* device;
    const char* parent;
    bool onUsb;
  };
  // clang-format off
  const Case cases[] = {
      {"a USB adapter's own port",         R"(USB\VID_10C4&PID_EA60\0001)",              R"(USB\ROOT_HUB30\4&1A2B3C4D&0&0)",   true},
      {"one function of a composite device", R"(USB\VID_1546&PID_01A8&MI_00\6&2C3D&0&0000)", R"(USB\VID_1546&PID_01A8\5&1F2E&0&2)", true},
      {"a vendor's bus under USB (FTDI)",  R"(FTDIBUS\VID_0403+PID_6001+A10KZP45A\0000)", R"(USB\VID_0403&PID_6001\A10KZP45)",  true},
      {"the enumerator in small letters",  R"(usb\vid_067b&pid_2303\5&3a1b&0&1)",          R"(usb\root_hub30\4&1a2b&0&0)",       true},
      {"the machine's own port",           R"(ACPI\PNP0501\1)",                            R"(ACPI\PNP0A08\0)",                  false},
      {"Bluetooth on a USB radio",         R"(BTHENUM\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\7&1B6F&0&000000000000_00000003)", R"(BTH\MS_BTHBRB\6&3A5C&0&1)", false},
      {"a virtual port",                   R"(ROOT\PORTS\0000)",                           R"(HTREE\ROOT\0)",                    false},
      {"a name that only starts with USB", R"(USBPRINT\EPSON\7&2A1B&0&USB001)",            R"(ROOT\UMBUS\0000)",                 false},
      {"nothing known",                    "",                                             "",                                   false},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(EnumeratedByUsb(c.device, c.parent), c.onUsb) << c.what;
  }
}

// The station, as corvel-provision.exe --watch runs it, with the tracker on CORVEL_E2E_PORT.
class StationOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    port = MappedPort();
    ASSERT_FALSE(port.empty()) << "CORVEL_E2E_PORT names no port mapped to tracker-sim";
    value = QString::fromStdString("\\Device\\CorvelTest" + port);
  }

  // Starts a station on `plan`, its slot changes and sessions kept when they are this case's.
  void Start(StationPlan plan) {
    station = std::make_unique<Station>(std::move(plan));
    station->onSlotChanged = [this](const SlotState& state) {
      if (state.slot == port) phases.push_back(state.phase);
    };
    station->onSessionFinished = [this](const SessionRecord& record) {
      if (record.report.slot == port) reports.push_back(record.report);
    };
    std::string error;
    ASSERT_TRUE(station->Start(error)) << error;
  }

  std::string port;
  QString value;
  MapValues map;
  std::unique_ptr<Station> station;
  std::vector<SlotPhase> phases;
  std::vector<TrackerReport> reports;
};

TEST_F(StationOnWindows, APluggedTrackerIsConfiguredUnderItsComName) {
  Profile profile;
  profile.deviceId = "80571924603";
  profile.apn = "internet";
  StationPlan plan;
  plan.steps = *StepsFor(profile);
  Start(std::move(plan));

  map.Add(value, port);
  ASSERT_TRUE(RunEventsUntil([&] { return !reports.empty(); }));
  ASSERT_EQ(reports.size(), 1u);
  const TrackerReport& report = reports.front();
  EXPECT_TRUE(report.ok) << report.failedStep << ": " << report.reason;
  EXPECT_EQ(report.imei, "490154203237518");
  EXPECT_EQ(report.port, port);
  ASSERT_EQ(report.steps.size(), 3u);
  EXPECT_EQ(phases.back(), SlotPhase::Configured);

  // Pulled out: the slot empties, with nothing more reported.
  map.Remove(value);
  ASSERT_TRUE(RunEventsUntil([&] { return phases.back() == SlotPhase::Empty; }));
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(StationOnWindows, AnUnplugMidSessionEndsItAtOnceAsLineLost) {
  // The tracker never answers and its line stays up: only the value's removal can end the
  // session before the exchange gives up (20 s). Real time by its nature: reg.exe must remove
  // the value within that real 20 s, which a busy Wine server still does in a few.
  Start(StationPlan{});
  map.Add(value, port);
  ASSERT_TRUE(RunEventsUntil([&] {
    return std::ranges::find(phases, SlotPhase::Running) != phases.end() && station->Running() == 1;
  }));
  ASSERT_TRUE(reports.empty());

  map.Remove(value);
  // However long the removal takes to reach the station, the reason says what ended the session:
  // a give-up would say "no reply within 20 s".
  ASSERT_TRUE(RunEventsUntil([&] { return !reports.empty(); }, 60'000));
  const TrackerReport& report = reports.front();
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.reason, "line lost");
  EXPECT_EQ(report.failedStep, "read_info");
  EXPECT_EQ(report.slot, port);
  EXPECT_EQ(phases.back(), SlotPhase::Empty);
  EXPECT_EQ(station->Running(), 0u);
}

}  // namespace
}  // namespace corvel
