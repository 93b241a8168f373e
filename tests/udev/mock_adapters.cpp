#include "tests/udev/mock_adapters.h"

#include <grp.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace corvel::testing {
namespace {

namespace fs = std::filesystem;

// Every socket sits on one hub, in the root hub's second port of the machine's xHCI controller.
constexpr std::string_view HUB = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
constexpr int USB_SERIAL_MAJOR = 188;
constexpr int SERIAL_MAJOR = 4;
constexpr int FIRST_SERIAL_MINOR = 64;

std::string UsbPath(int socket) {
  return std::string(HUB) + "/1-2." + std::to_string(socket);
}

std::string InterfacePath(int socket) {
  return UsbPath(socket) + "/1-2." + std::to_string(socket) + ":1.0";
}

// udev's ID_PATH of the adapter's interface: the socket's place on the machine.
std::string SocketPath(int socket) {
  return "pci-0000:00:14.0-usb-0:2." + std::to_string(socket) + ":1.0";
}

MockLine Line(const std::string& devPath, const std::string& name, int major, int minor) {
  MockLine line;
  line.name = name;
  line.devNode = "/dev/" + name;
  line.sysPath = "/sys" + devPath;
  line.deviceNumber = std::to_string(major) + ":" + std::to_string(minor);
  return line;
}

// One tty's paragraph in umockdev's device description. MAJOR and MINOR as well as `dev`:
// libudev takes the device number from the former, and without them every node would be 0:0,
// one device to the station.
std::string TtyParagraph(const MockLine& line, const std::string& udevProperties) {
  const auto colon = line.deviceNumber.find(':');
  return "P: " + line.sysPath.substr(4) + "\nN: " + line.name +
         "\nE: SUBSYSTEM=tty\nE: DEVNAME=" + line.devNode +
         "\nE: MAJOR=" + line.deviceNumber.substr(0, colon) +
         "\nE: MINOR=" + line.deviceNumber.substr(colon + 1) + "\nA: dev=" + line.deviceNumber +
         "\n" + udevProperties + "\n";
}

}  // namespace

std::string SocketSlot(int socket, int port) {
  return SocketPath(socket) + "-port" + std::to_string(port);
}

struct MockAdapters::Testbed {
  // Never freed (its folder is removed by hand): its destructor closes every tracker's end it
  // ever handed out, and Unplug has closed those already (their numbers may be someone else's
  // by then).
  UMockdevTestbed* bed = nullptr;
};

bool MockAdapters::Prepare(std::string& error) {
  const char* udevData = std::getenv("CORVEL_UDEV_DATA");
  if (udevData == nullptr) {
    error = "no udev database of this run's own: run this program under tests/udev/mocked-udev";
    return false;
  }
  MockAdapters& adapters = Get();
  adapters.testbed = new Testbed{umockdev_testbed_new()};
  gchar* root = umockdev_testbed_get_root_dir(adapters.testbed->bed);
  adapters.root = root;
  g_free(root);
  adapters.udevData = udevData;
  // Asked once the testbed is there: umockdev answers by whether /sys is the testbed's.
  if (!umockdev_in_mock_environment()) {
    error = "not under umockdev's preload library: run this program under tests/udev/mocked-udev";
    return false;
  }
  return true;
}

MockAdapters::~MockAdapters() {
  std::error_code ignored;
  if (!root.empty()) fs::remove_all(root, ignored);
}

MockAdapters& MockAdapters::Get() {
  static MockAdapters adapters;
  return adapters;
}

void MockAdapters::Add(const std::string& description) {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(testbed->bed, description.c_str(), &error)) {
    std::fprintf(stderr, "mock adapters: %s\n", error->message);
    std::abort();
  }
}

void MockAdapters::Attach(MockLine& line) const {
  line.trackerFd = umockdev_testbed_get_dev_fd(testbed->bed, line.devNode.c_str());
  std::error_code ignored;
  line.ptyPath = fs::read_symlink(root + line.devNode, ignored).string();
  // As udev's rules leave a serial port: root:dialout, 0660 (as root only, which CI is).
  const group* dialout = ::getgrnam("dialout");
  if (::geteuid() == 0 && dialout != nullptr &&
      ::chown(line.ptyPath.c_str(), 0, dialout->gr_gid) == 0) {
    ::chmod(line.ptyPath.c_str(), 0660);
  }
}

MockAdapter MockAdapters::PlugUsb(int socket, int ports) {
  const std::string serial = "A9" + std::to_string(100000 + nextSerial++);
  const std::string idSerial =
      std::string("FTDI_") + (ports > 1 ? "FT2232H" : "FT232R") + "_USB_UART_" + serial;
  std::string description = "P: " + UsbPath(socket) +
                            "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: PRODUCT=403/6001/600\n"
                            "A: idVendor=0403\nA: idProduct=6001\nA: serial=" +
                            serial + "\n\nP: " + InterfacePath(socket) +
                            "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
                            "E: INTERFACE=255/255/255\nA: bInterfaceNumber=00\n\n";
  MockAdapter adapter;
  adapter.devices = {"/sys" + UsbPath(socket), "/sys" + InterfacePath(socket)};
  for (int port = 0; port < ports; ++port) {
    const int minor = nextUsbTty++;
    const std::string name = "ttyUSB" + std::to_string(minor);
    MockLine line =
        Line(InterfacePath(socket) + "/" + name + "/tty/" + name, name, USB_SERIAL_MAJOR, minor);
    const std::string byPath = "serial/by-path/" + SocketSlot(socket, port);
    const std::string byId = "serial/by-id/usb-" + idSerial + "-if00-port" + std::to_string(port);
    description += TtyParagraph(line,
                                "E: ID_BUS=usb\nE: ID_VENDOR_ID=0403\nE: ID_MODEL_ID=6001\n"
                                "E: ID_SERIAL=" +
                                    idSerial + "\nE: ID_PATH=" + SocketPath(socket) +
                                    "\nE: DEVLINKS=/dev/" + byPath + " /dev/" + byId + "\n");
    // udev records a device's links before it announces the device.
    RecordInUdevDatabase(line, {byPath, byId});
    adapter.lines.push_back(std::move(line));
  }
  Add(description);
  for (MockLine& line : adapter.lines) Attach(line);
  return adapter;
}

MockAdapter MockAdapters::PlugBuiltIn() {
  const int index = nextBuiltInTty++;
  const std::string name = "ttyS" + std::to_string(index);
  MockAdapter adapter;
  adapter.lines.push_back(Line("/devices/platform/serial8250/tty/" + name, name, SERIAL_MAJOR,
                               FIRST_SERIAL_MINOR + index));
  Add(TtyParagraph(adapter.lines.back(), ""));
  Attach(adapter.lines.back());
  return adapter;
}

void MockAdapters::Unplug(MockAdapter& adapter) {
  for (MockLine& line : adapter.lines) {
    if (line.trackerFd >= 0) ::close(line.trackerFd);
    line.trackerFd = -1;
  }
  for (const MockLine& line : adapter.lines) {
    umockdev_testbed_uevent(testbed->bed, line.sysPath.c_str(), "remove");
  }
  for (auto device = adapter.devices.rbegin(); device != adapter.devices.rend(); ++device) {
    umockdev_testbed_uevent(testbed->bed, device->c_str(), "remove");
  }
  for (const MockLine& line : adapter.lines) {
    umockdev_testbed_remove_device(testbed->bed, line.sysPath.c_str());
    std::error_code ignored;
    fs::remove(udevData + "/c" + line.deviceNumber, ignored);
    // umockdev keys its map of pseudo-terminals by the terminal's name, which the kernel hands
    // out again once this one is freed: a later plug given the same terminal would find its
    // name taken.
    std::string mapped = line.ptyPath;
    for (char& c : mapped) c = c == '/' ? '_' : c;
    fs::remove(root + "/dev/.ptymap/" + mapped, ignored);
  }
  for (auto device = adapter.devices.rbegin(); device != adapter.devices.rend(); ++device) {
    umockdev_testbed_remove_device(testbed->bed, device->c_str());
  }
  adapter.devices.clear();
}

void MockAdapters::RemoveUnannounced(int socket) {
  const int minor = nextUsbTty++;
  const std::string name = "ttyUSB" + std::to_string(minor);
  const std::string devPath = "/sys" + InterfacePath(socket) + "/" + name + "/tty/" + name;
  const fs::path entry = root + devPath;
  fs::create_directories(entry);
  std::ofstream(entry / "uevent") << "MAJOR=" << USB_SERIAL_MAJOR << "\nMINOR=" << minor
                                  << "\nDEVNAME=" << name << "\n";
  fs::create_directory_symlink(root + "/sys/class/tty", entry / "subsystem");
  umockdev_testbed_uevent(testbed->bed, devPath.c_str(), "remove");
  fs::remove_all(root + "/sys" + UsbPath(socket));
}

void MockAdapters::OpenToEveryone() {
  // The other user's libudev monitor makes its event socket in the testbed's folder, and its
  // opens of mocked nodes connect to the testbed's ioctl socket.
  ::chmod(root.c_str(), 0777);
  ::chmod((root + "/ioctl/_default").c_str(), 0777);
}

void MockAdapters::RecordInUdevDatabase(const MockLine& line,
                                        const std::vector<std::string>& links) const {
  // udev's own format: a line per link (below /dev), and when the device was initialised.
  std::ofstream entry(udevData + "/c" + line.deviceNumber);
  for (const std::string& link : links) entry << "S:" << link << "\n";
  entry << "I:1\n";
}

}  // namespace corvel::testing
