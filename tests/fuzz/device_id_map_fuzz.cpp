// The device-ID map takes any file. What it accepts holds only well-formed IMEIs and device IDs,
// each once; what it refuses it says in few lines that a terminal cannot act on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "profile/profile_rules.h"
#include "session/device_id_map.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Digits(const std::string& text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvel::DeviceIdMapResult result = corvel::ParseDeviceIdMap("fuzz.csv", text);
  if (!result.Ok()) {
    Require(result.deviceIds.empty());
    Require(result.errors.size() <= corvel::REFUSALS_SHOWN_MAX + 1);
    for (const auto& message : result.errors) {
      Require(std::none_of(message.begin(), message.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      }));
    }
    return 0;
  }
  Require(!result.deviceIds.empty());
  std::set<std::string> deviceIds;
  for (const auto& [imei, deviceId] : result.deviceIds) {
    Require(Digits(imei, corvel::IMEI_LENGTH) && Digits(deviceId, corvel::DEVICE_ID_LENGTH));
    Require(deviceIds.insert(deviceId).second);
  }
  return 0;
}
