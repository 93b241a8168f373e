// Which slot owns which device, without a toolkit. Two entries can name one device (a second
// link, a site's rule beside the emulator's): the first one owns it and gets its session; the
// second is only named in a warning. An entry that goes away frees its device.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace corvel {

class SlotBook {
 public:
  // A slot appeared on `device` (any key naming the device itself, such as its number). None
  // when the slot owns the device now; else the slot that owns it already.
  std::optional<std::string> Plugged(const std::string& slot, const std::string& device);
  // The slot went away. True when it owned its device (its session, if any, ends).
  bool Unplugged(const std::string& slot);
  bool Owns(const std::string& slot) const;

 private:
  std::map<std::string, std::string> deviceOf;  // every slot present -> its device
  std::map<std::string, std::string> ownerOf;   // device -> the slot that owns it
};

}  // namespace corvel
