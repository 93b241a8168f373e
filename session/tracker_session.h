// One tracker configured from start to end, without a toolkit: the port opened and set up as the
// window does, Read Info first, then the planned steps one after the other, each written the
// moment the reply to the one before has arrived. The first step that fails ends the run; its
// later steps are not sent.
//
//   Start(now) ─► open, line settings ─► Read Info ─► [device ID from the IMEI] ─► steps ...
//   BytesArrived(now) / TimeReached(now) / LineLost(now) ─► the exchange engine's event driver
//
// The front end calls these from its event loop (readyRead, a single-shot timer armed for
// NextDeadline(), the port's loss) and stops when Finished(). Time comes from the front end.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange/event_driver.h"
#include "profile/profile_steps.h"
#include "serial/serial_port.h"
#include "session/tracker_report.h"

namespace corvel {

// The device ID for an IMEI, or none when the tracker is not in the map.
using DeviceIdLookup = std::function<std::optional<std::string>(std::string_view imei)>;

// The step among `steps` that gives the tracker its device ID (the profile's or the map's), or
// null when none does.
const ProfileStep* FindDeviceIdStep(std::span<const ProfileStep> steps);

inline constexpr std::string_view LINE_LOST = "line lost";

class TrackerSession : private ExchangeLine, private ExchangeOutcomes, private EchoSource {
 public:
  using Instant = ExchangeEventDriver::Instant;

  // `steps` are sent after Read Info in their order. With a lookup, a device ID step taken from
  // the reported IMEI comes first among them.
  TrackerSession(std::string portName, SerialPort& port, std::vector<ProfileStep> steps,
                 DeviceIdLookup deviceIdFor = {});
  TrackerSession(const TrackerSession&) = delete;
  TrackerSession& operator=(const TrackerSession&) = delete;

  void Start(Instant now);
  void BytesArrived(Instant now);
  void TimeReached(Instant now);
  // The port reported that its device went away.
  void LineLost(Instant now);
  // Ends the run where it stands, the step under way failed for `reason` (an interrupt).
  void Abort(Instant now, std::string reason);
  // The answers to onIdentified: send the remaining steps, or end here as done before (only
  // Read Info sent, reported ok and skipped).
  void Proceed(Instant now);
  void SkipAsDone(Instant now);
  // The third answer: the run ends failed at `step` for `reason` and nothing more is sent (the
  // step, not sent, has no entry of its own, as when the run is aborted while paused).
  void FailBeforeSending(Instant now, std::string step, std::string reason);
  // The wall-clock time the session began, for its report.
  void SetStarted(std::chrono::system_clock::time_point at) { report.started = at; }

  std::optional<Instant> NextDeadline() const;
  bool Finished() const { return finished; }
  const TrackerReport& Report() const { return report; }
  // The device ID its step carried, once that step was sent (answered or not); none otherwise.
  std::optional<std::string> SentDeviceId() const;

  // A step has ended, well or not (for progress lines).
  std::function<void(const StepReport&)> onStepFinished;
  // Every frame written (toTracker) and every frame or run of dropped bytes received.
  std::function<void(Instant at, bool toTracker, std::span<const std::uint8_t> bytes, bool dropped)>
      onTrace;
  // Set: after Read Info (and the device ID from the map) the session waits for Proceed or
  // SkipAsDone; `next` are the steps still to send. Unset: it goes on at once.
  std::function<void(const std::optional<std::string>& imei, std::span<const ProfileStep> next)>
      onIdentified;

 private:
  // ExchangeLine
  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> out) override;
  bool IsOpen() const override { return port.IsOpen(); }
  // ExchangeOutcomes
  void Answered(const Answer& answer) override;
  void ImeiReported(std::string_view imei) override;
  void GaveUp() override;
  // EchoSource
  EchoValues Echo() const override;

  void SendStep(std::size_t index);
  // After a step's reply: the next step, or the end of the run.
  void NextStep();
  void EndStep(bool ok);
  void Fail(std::string step, std::string reason);
  void Finish();
  // After Read Info: the device ID step from the map, or a failure.
  bool InsertMappedDeviceId();
  void SendNextOrFinish();

  std::string portName;
  SerialPort& port;
  std::vector<ProfileStep> steps;
  DeviceIdLookup deviceIdFor;
  ExchangeEngine engine{*this, *this, *this};
  ExchangeEventDriver driver{engine, *this};

  TrackerReport report;
  Instant now{};
  Instant startedAt{};
  Instant stepStartedAt{};
  std::size_t current = 0;
  std::uint32_t tries = 0;
  bool finished = false;
  bool stepAnswered = false;  // the next step goes out once the driver has returned
  bool paused = false;        // identified, waiting for Proceed or SkipAsDone
};

}  // namespace corvel
