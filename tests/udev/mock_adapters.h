// USB serial adapters mocked with umockdev, for the station's udev path: devices in a mocked
// sysfs, their uevents sent to every libudev monitor of a process running under umockdev's
// preload (tests/udev/mocked-udev), and each tty node backed by a pseudo-terminal whose other end
// the test plays as the tracker.
//
//   PlugUsb(socket) ─► usb_device, interface, ttyUSBn (+ udev's database entry) ─► 3 "add"s
//   Unplug          ─► the lines hang up, "remove"s, the devices gone
//
// An adapter plugged into the same hub socket gets the same place each time (its by-path link
// and slot), under a new node name, as the kernel gives one. The testbed is one per process,
// made before any thread starts: it sets UMOCKDEV_DIR, which the station's process inherits.
#pragma once

#include <string>
#include <vector>

namespace corvel::testing {

// The slot a station shows for port `port` of an adapter in hub socket `socket`: its
// /dev/serial/by-path name.
std::string SocketSlot(int socket, int port = 0);

struct MockLine {
  std::string name;          // ttyUSB3, ttyS0
  std::string devNode;       // /dev/ttyUSB3: what the station opens
  std::string sysPath;       // /sys/devices/.../tty/ttyUSB3
  std::string deviceNumber;  // 188:3
  std::string ptyPath;       // the pseudo-terminal behind the node
  int trackerFd = -1;        // the tracker's end (the testbed's); -1 once the line hung up
};

struct MockAdapter {
  std::vector<std::string> devices;  // sysfs paths, each parent before its children
  std::vector<MockLine> lines;
};

class MockAdapters {
 public:
  // Makes the process's testbed; false with the reason when not run under mocked-udev.
  static bool Prepare(std::string& error);
  // At the process's end: the testbed's folder goes.
  ~MockAdapters();
  static MockAdapters& Get();

  // A USB serial adapter with `ports` ttys on one interface plugged into hub socket `socket`
  // (1, 2, ...): its devices appear and their "add"s are sent at once.
  MockAdapter PlugUsb(int socket, int ports = 1);
  // The machine's own serial port: a tty with no USB parent (ttyS0, ttyS1, ...).
  MockAdapter PlugBuiltIn();
  // Pulled out: each line hangs up (its tracker's end closed), then the "remove"s, children
  // first, then the devices go. The tracker must have stopped using its end.
  void Unplug(MockAdapter& adapter);
  // A "remove" for a tty whose "add" nobody heard: its sysfs entry made by hand, the event, the
  // entry gone again.
  void RemoveUnannounced(int socket);
  // Lets another user's process (a station run as nobody) use the testbed.
  void OpenToEveryone();

 private:
  MockAdapters() = default;
  void Add(const std::string& description);
  // The node's pseudo-terminal, once umockdev has made it.
  void Attach(MockLine& line) const;
  void RecordInUdevDatabase(const MockLine& line, const std::vector<std::string>& links) const;

  struct Testbed;
  Testbed* testbed = nullptr;
  std::string root;
  std::string udevData;  // udev's database folder (this run's own), where links are recorded
  int nextUsbTty = 0;    // names are never given twice in one testbed
  int nextBuiltInTty = 0;
  int nextSerial = 0;
};

}  // namespace corvel::testing
