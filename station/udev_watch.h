// Slots as the system's USB serial adapters, from udev's own events: the "udev" monitor (events
// sent once udev has run its rules, so the /dev/serial/by-path link exists) on a QSocketNotifier.
// It works with no adapter present at start and never polls. The slot is the by-path name (the
// hub socket), else the device's name. Without a udev daemon (containers) no event ever comes.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>

#include "station/slot_watch.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace corvel {

class UdevWatch final : public QObject, public SlotWatch {
  Q_OBJECT

 public:
  explicit UdevWatch(QObject* parent = nullptr);
  ~UdevWatch() override;

  bool Start(bool includePresent, std::string& error) override;

 private:
  void ReadEvent();
  void Added(udev_device* device, bool announce);

  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  std::map<std::string, std::string> slotOf;  // sys path -> slot; empty slot: left alone
};

}  // namespace corvel
