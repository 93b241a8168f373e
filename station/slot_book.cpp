#include "station/slot_book.h"

namespace corvel {

std::optional<std::string> SlotBook::Plugged(const std::string& slot, const std::string& device) {
  // The same name again without an unplug in between is a new tracker in that slot.
  Unplugged(slot);
  deviceOf[slot] = device;
  const auto [owner, fresh] = ownerOf.emplace(device, slot);
  if (fresh) return std::nullopt;
  return owner->second;
}

bool SlotBook::Unplugged(const std::string& slot) {
  const auto found = deviceOf.find(slot);
  if (found == deviceOf.end()) return false;
  const auto owner = ownerOf.find(found->second);
  const bool owned = owner != ownerOf.end() && owner->second == slot;
  if (owned) ownerOf.erase(owner);
  deviceOf.erase(found);
  return owned;
}

bool SlotBook::Owns(const std::string& slot) const {
  const auto found = deviceOf.find(slot);
  if (found == deviceOf.end()) return false;
  const auto owner = ownerOf.find(found->second);
  return owner != ownerOf.end() && owner->second == slot;
}

}  // namespace corvel
