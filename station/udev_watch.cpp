/*
 * Turns udev's tty events into plugged and unplugged calls for serial devices on USB. Start opens
 * the monitor, passes the devices already present through Added, and then has the notifier call
 * ReadEvent, which takes one event per activation. Both routes share slotOf: an add stores the
 * slot's name under the device's sys path, and the removal finds it there. The callbacks have to
 * be set before Start, which can already call them.
 */
#include "station/udev_watch.h"

#include <libudev.h>
#include <sys/stat.h>

#include <cstring>
#include <string_view>

namespace corvel {
namespace {

constexpr std::string_view BY_PATH = "/dev/serial/by-path/";

// A serial device on a USB adapter (not the machine's own ttyS ports, not a virtual terminal).
bool OnUsb(udev_device* device) {
  // The USB test searches all the ancestors, so a port below a converter's own driver counts too.
  // The parent it returns belongs to the child and is not released here.
  return udev_device_get_devnode(device) != nullptr &&
         udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device") != nullptr;
}

// The hub socket's name when udev made one, else the device's own name.
std::string SlotName(udev_device* device) {
  for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link != nullptr;
       link = udev_list_entry_get_next(link)) {
    const std::string_view path = udev_list_entry_get_name(link);
    // The first by-path link wins: "/dev/serial/by-path/pci-0-usb-2" gives "pci-0-usb-2".
    if (path.substr(0, BY_PATH.size()) == BY_PATH) return std::string(path.substr(BY_PATH.size()));
  }
  const char* name = udev_device_get_sysname(device);
  return name != nullptr ? name : "";
}

}  // namespace

UdevWatch::UdevWatch(QObject* parent) : QObject(parent) {}

UdevWatch::~UdevWatch() {
  // The notifier goes first, because it watches a descriptor that belongs to the monitor.
  notifier.reset();
  if (monitor != nullptr) udev_monitor_unref(monitor);
  if (context != nullptr) udev_unref(context);
}

bool UdevWatch::Start(bool includePresent, std::string& error) {
  context = udev_new();
  if (context == nullptr) {
    error = "cannot use udev";
    return false;
  }
  monitor = udev_monitor_new_from_netlink(context, "udev");
  if (monitor == nullptr ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    error = std::string("cannot receive udev's events: ") + std::strerror(errno);
    return false;
  }
  // Listening before listing: an adapter plugged in between is not missed.
  udev_enumerate* present = udev_enumerate_new(context);
  udev_enumerate_add_match_subsystem(present, "tty");
  udev_enumerate_scan_devices(present);
  for (udev_list_entry* entry = udev_enumerate_get_list_entry(present); entry != nullptr;
       entry = udev_list_entry_get_next(entry)) {
    udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
    // A device can vanish between the scan and this call.
    if (device == nullptr) continue;
    if (OnUsb(device)) Added(device, includePresent);
    udev_device_unref(device);
  }
  udev_enumerate_unref(present);

  struct stat control {};
  if (stat("/run/udev/control", &control) != 0 && onNotice) {
    onNotice("no udev daemon runs here: no adapter will be seen (use --watch-dir)");
  }
  notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor), QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, [this] { ReadEvent(); });
  return true;
}

void UdevWatch::ReadEvent() {
  udev_device* device = udev_monitor_receive_device(monitor);
  if (device == nullptr) return;
  const std::string_view action =
      udev_device_get_action(device) ? udev_device_get_action(device) : "";
  const std::string sysPath = udev_device_get_syspath(device);
  if (action == "add" && OnUsb(device)) {
    Added(device, true);
  } else if (action == "remove") {
    const auto found = slotOf.find(sysPath);
    if (found != slotOf.end()) {
      // Copied before the erase, which destroys the string that found points to.
      const std::string slot = found->second;
      slotOf.erase(found);
      if (!slot.empty() && onUnplugged) onUnplugged(slot);
    }
  }
  udev_device_unref(device);
}

void UdevWatch::Added(udev_device* device, bool announce) {
  const std::string sysPath = udev_device_get_syspath(device);
  const auto known = slotOf.find(sysPath);
  if (known != slotOf.end()) {
    // Added again without a removal seen: the old one is gone.
    if (!known->second.empty() && onUnplugged) onUnplugged(known->second);
    // An entry with an empty slot goes without an unplugged call, so an adapter that was listed
    // silently and then reported by an add event is still announced.
    slotOf.erase(known);
  }
  if (!announce) {
    // The empty slot keeps the later removal silent as well. That removal erases the entry, so
    // plugging the adapter in again is announced.
    slotOf[sysPath] = "";
    return;
  }
  const std::string slot = SlotName(device);
  slotOf[sysPath] = slot;
  if (onPlugged) {
    onPlugged(PluggedEntry{
        slot, udev_device_get_devnode(device),
        std::to_string(static_cast<unsigned long long>(udev_device_get_devnum(device)))});
  }
}

}  // namespace corvel
