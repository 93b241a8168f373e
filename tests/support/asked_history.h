// A history for the session's tests that says what it is told to and keeps what it is asked:
// each question answered within the call, or held until the test releases it (never, if the
// test never does). Like the real history it names a device ID's owner only when that owner is
// another IMEI than the one asking.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/session_history.h"

namespace corvel::testing {

class AskedHistory final : public SessionHistory {
 public:
  enum class Answers { AtOnce, Held };

  struct Asked {
    std::string imei;
    std::string value;  // the fingerprint, or the device ID
  };

  bool skipDone = false;
  bool guards = true;
  std::optional<DoneBefore> done;      // the answer about the settings
  std::optional<DeviceIdOwner> owner;  // an `ok` record with the device ID asked about
  Answers doneAnswers = Answers::AtOnce;
  Answers ownerAnswers = Answers::AtOnce;

  std::vector<Asked> doneAsked;
  std::vector<Asked> ownerAsked;
  std::vector<SessionRecord> records;

  // The held answers, as the history would give them now.
  void ReleaseDone() { Release(heldDone); }
  void ReleaseOwner() { Release(heldOwner); }

  bool SkipDone() const override { return skipDone; }
  std::string Fingerprint(std::span<const CommandFrame> frames) const override {
    return "fingerprint of " + std::to_string(frames.size());
  }
  void LookUpDone(std::string imei, std::string fingerprint,
                  std::function<void(std::optional<DoneBefore>)> answer) override {
    doneAsked.push_back({imei, fingerprint});
    heldDone = [this, answer] { answer(done); };
    if (doneAnswers == Answers::AtOnce) ReleaseDone();
  }
  bool GuardsDeviceIds() const override { return guards; }
  void LookUpDeviceId(std::string imei, std::string deviceId,
                      std::function<void(std::optional<DeviceIdOwner>)> answer) override {
    ownerAsked.push_back({imei, deviceId});
    heldOwner = [this, imei, answer] {
      answer(owner && owner->imei != imei ? owner : std::nullopt);
    };
    if (ownerAnswers == Answers::AtOnce) ReleaseOwner();
  }
  void Record(const SessionRecord& record,
              std::function<void(const SessionRecord&)> journaled) override {
    records.push_back(record);
    if (journaled) journaled(record);
  }

 private:
  static void Release(std::function<void()>& held) {
    if (const auto answer = std::exchange(held, {})) answer();
  }

  std::function<void()> heldDone;
  std::function<void()> heldOwner;
};

}  // namespace corvel::testing
