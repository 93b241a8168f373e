// What a tracker's run asks of the provisioning history: the keyed fingerprint of what it sends,
// whether the tracker already has those settings, whether its device ID was given to another
// tracker, and the record of the session once it ends. The history (history/, Qt SQL) answers.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "protocol/frame.h"
#include "session/done_before.h"
#include "session/session_record.h"

namespace corvel {

class SessionHistory {
 public:
  virtual ~SessionHistory() = default;

  // With --skip-done: a tracker done before gets only Read Info.
  virtual bool SkipDone() const = 0;
  // The keyed fingerprint of every frame a session sends after Read Info.
  virtual std::string Fingerprint(std::span<const CommandFrame> frames) const = 0;
  // Does `imei` already have an `ok` record with this fingerprint? `answer` runs later, on the
  // caller's thread.
  virtual void LookUpDone(std::string imei, std::string fingerprint,
                          std::function<void(std::optional<DoneBefore>)> answer) = 0;
  // Whether a device ID about to be sent is checked against the history first (not when every
  // tracker is meant to have the same one).
  virtual bool GuardsDeviceIds() const = 0;
  // Was `deviceId` given to an IMEI other than `imei` (an `ok` record, any station)? `answer`
  // runs later, on the caller's thread.
  virtual void LookUpDeviceId(std::string imei, std::string deviceId,
                              std::function<void(std::optional<DeviceIdOwner>)> answer) = 0;
  // One finished session's record, kept as it is; `journaled` runs on the caller's thread once
  // it is safe, with the record as the history keeps it (its chain's link set).
  virtual void Record(const SessionRecord& record,
                      std::function<void(const SessionRecord&)> journaled) = 0;
};

}  // namespace corvel
