// Where trackers appear: a source of "plugged" and "unplugged" for named slots. The watched
// folder and udev are the two kinds; the station does not care which one it has.
#pragma once

#include <functional>
#include <string>

namespace corvel {

struct PluggedEntry {
  std::string slot;       // the name the operator sees
  std::string device;     // the device path to open
  std::string deviceKey;  // names the device itself: two entries with one key are one device
};

class SlotWatch {
 public:
  virtual ~SlotWatch() = default;

  // Begins watching; trackers already present are reported as plugged only with
  // `includePresent`. False with the reason when nothing can be watched.
  virtual bool Start(bool includePresent, std::string& error) = 0;

  std::function<void(const PluggedEntry&)> onPlugged;
  std::function<void(const std::string& slot)> onUnplugged;
  std::function<void(const std::string& line)> onNotice;
  // Nothing more will be reported (the folder went away).
  std::function<void(const std::string& reason)> onLost;
};

}  // namespace corvel
