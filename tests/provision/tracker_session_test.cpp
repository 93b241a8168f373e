// One tracker configured through the event-driven path against the emulator's tracker on a
// virtual clock: each fault the emulator can put on a reply, a lost line, the device-ID map.
#include "session/tracker_session.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/tracker-sim/sim_serial_port.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;
using sim::Fault;

Profile EveryGroupProfile() {
  Profile profile;
  profile.deviceId = "80571924603";
  profile.server = ServerAddress{{203, 0, 113, 10}, 9903};
  profile.dataInterval = DataInterval{60, 540};
  profile.apn = "internet";
  profile.gprsLogin = GprsLogin{"fleet", "s3cret"};
  profile.timeZone = -5.5f;
  profile.protocol = TransmitProtocol::Udp;
  profile.devicePassword = "654321";
  profile.authNumbers = {"+15550100", "", "5550199"};
  profile.dns = DnsServer{"trackers.example.net", 5050};
  return profile;
}

// Every group, in the window's batch order.
std::vector<ProfileStep> EveryGroup() {
  return *StepsFor(EveryGroupProfile());
}

struct Provisioned {
  explicit Provisioned(std::vector<ProfileStep> steps = EveryGroup(), DeviceIdLookup lookup = {})
      : session("/dev/ttyUSB7", port, std::move(steps), std::move(lookup)) {}

  // Millisecond by millisecond until the session ends, as its event loop would see it.
  void Go(std::chrono::milliseconds limit = 60s) {
    session.Start(0ms);
    for (auto t = 1ms; !session.Finished() && t < limit; t += 1ms) {
      port.Advance(1ms);
      if (port.HungUp()) session.LineLost(t);
      if (port.BytesWaiting() != 0) session.BytesArrived(t);
      if (const auto due = session.NextDeadline(); due && *due <= t) session.TimeReached(t);
    }
  }
  std::vector<std::string> StepNames() const {
    std::vector<std::string> names;
    for (const auto& s : session.Report().steps) names.push_back(s.step);
    return names;
  }

  sim::TrackerDevice device;
  sim::SimSerialPort port{device};
  TrackerSession session;
};

struct FaultCase {
  const char* name;
  Fault fault;
  std::uint32_t count;  // replies it applies to; 0 for every reply
  bool ok;
  std::uint32_t readInfoTries;
  std::string reason;
};

TEST(TrackerSession, EachFaultOnTheFirstReplyOrOnEvery) {
  const std::vector<FaultCase> cases = {
      {"no fault", Fault::None, 0, true, 1, ""},
      {"noise before the reply", Fault::Noise, 1, true, 1, ""},
      {"split reply is joined", Fault::Split, 1, true, 1, ""},
      {"delayed reply under 600 ms", Fault::Delay, 1, true, 1, ""},
      {"silence once", Fault::Silence, 1, true, 2, ""},
      {"bad checksum once", Fault::BadChecksum, 1, true, 2, ""},
      {"another code once", Fault::WrongEcho, 1, true, 2, ""},
      {"split every reply", Fault::Split, 0, true, 1, ""},
      {"silence always", Fault::Silence, 0, false, 34, "no reply within 20 s"},
      {"bad checksum always", Fault::BadChecksum, 0, false, 34, "no reply within 20 s"},
  };
  for (const auto& c : cases) {
    Provisioned run;
    if (c.count == 0) {
      run.device.Faults().SetEvery(c.fault);
    } else {
      run.device.Faults().QueueNext(c.fault, c.count);
    }
    run.Go();
    const TrackerReport& report = run.session.Report();
    ASSERT_TRUE(run.session.Finished()) << c.name;
    EXPECT_EQ(report.ok, c.ok) << c.name;
    EXPECT_EQ(report.reason, c.reason) << c.name;
    ASSERT_FALSE(report.steps.empty()) << c.name;
    EXPECT_EQ(report.steps[0].step, "read_info") << c.name;
    EXPECT_EQ(report.steps[0].tries, c.readInfoTries) << c.name;
    if (c.ok) {
      EXPECT_EQ(report.steps.size(), 13u) << c.name;
      EXPECT_EQ(report.imei, std::string(sim::DEFAULT_IMEI)) << c.name;
      EXPECT_EQ(run.device.Settings().dnsName, "trackers.example.net") << c.name;
      EXPECT_EQ(run.device.Settings().timeZoneCode, 111) << c.name;
    } else {
      EXPECT_EQ(report.failedStep, "read_info") << c.name;
      EXPECT_EQ(report.imei, std::nullopt) << c.name;
      // Nothing after the failed step went out.
      EXPECT_EQ(run.port.Calls().writes.size(), c.readInfoTries) << c.name;
      EXPECT_EQ(report.ms, 20000ms) << c.name;
    }
  }
}

TEST(TrackerSession, AWrongEchoIsNoAnswer) {
  Provisioned run;
  run.device.Faults().QueueNext(Fault::None, 1);  // Read Info answered
  run.device.Faults().SetEvery(Fault::WrongEcho);
  run.Go();
  EXPECT_FALSE(run.session.Report().ok);
  EXPECT_EQ(run.session.Report().failedStep, "device_id");
  EXPECT_EQ(run.StepNames(), (std::vector<std::string>{"read_info", "device_id"}));
}

TEST(TrackerSession, StepsFollowEachOtherWithoutWaitingForATick) {
  Provisioned run;
  run.Go();
  ASSERT_TRUE(run.session.Report().ok);
  // The emulator answers at once: thirteen steps take no time on the virtual clock.
  EXPECT_LE(run.session.Report().ms, 13ms);
  for (const auto& step : run.session.Report().steps) EXPECT_EQ(step.tries, 1u) << step.step;
}

TEST(TrackerSession, ALostLineEndsTheTrackerAtOnce) {
  Provisioned run;
  run.device.SetHangUpAfter(3);  // the line drops after the third reply, the server address's
  run.device.SetHangUpGap(5ms);
  run.Go();
  const TrackerReport& report = run.session.Report();
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.reason, "line lost");
  EXPECT_EQ(report.failedStep, "data_interval");
  EXPECT_LT(report.ms, 600ms);  // not left to the retransmissions
  EXPECT_FALSE(run.port.IsOpen());
}

TEST(TrackerSession, AFailedWriteOnAnOpenPortIsLeftToTheRetransmission) {
  Provisioned run;
  run.port.FailWrite(true);
  // The driver refuses writes for a moment (a full output queue), then takes them again.
  run.session.Start(0ms);
  for (auto t = 1ms; !run.session.Finished() && t < 60s; t += 1ms) {
    if (t == 700ms) run.port.FailWrite(false);
    run.port.Advance(1ms);
    if (run.port.BytesWaiting() != 0) run.session.BytesArrived(t);
    if (const auto due = run.session.NextDeadline(); due && *due <= t) run.session.TimeReached(t);
  }
  const TrackerReport& report = run.session.Report();
  EXPECT_TRUE(report.ok) << report.reason;
  ASSERT_FALSE(report.steps.empty());
  // The first write and the retransmission at 600 ms failed; the one at 1200 ms went out.
  EXPECT_EQ(report.steps[0].tries, 3u);
  EXPECT_EQ(report.steps.size(), 13u);
}

TEST(TrackerSession, TheDeviceIdComesFromTheMapByTheReportedImei) {
  const std::map<std::string, std::string, std::less<>> ids = {
      {std::string(sim::DEFAULT_IMEI), "12345678901"}};
  const DeviceIdLookup lookup = [&](std::string_view imei) -> std::optional<std::string> {
    const auto it = ids.find(imei);
    return it == ids.end() ? std::nullopt : std::optional(it->second);
  };
  Profile mappedProfile = EveryGroupProfile();
  mappedProfile.deviceId.reset();
  const auto withoutDeviceId = *StepsFor(mappedProfile);

  Provisioned mapped(withoutDeviceId, lookup);
  mapped.Go();
  EXPECT_TRUE(mapped.session.Report().ok);
  EXPECT_EQ(mapped.device.Settings().deviceId, "12345678901");
  EXPECT_EQ(mapped.StepNames()[1], "device_id");
  EXPECT_EQ(mapped.session.SentDeviceId(), "12345678901");

  Provisioned unknown(withoutDeviceId, lookup);
  unknown.device.SetImei("490154203237518");
  unknown.Go();
  EXPECT_FALSE(unknown.session.Report().ok);
  EXPECT_EQ(unknown.session.Report().reason, "no device ID for IMEI 490154203237518");
  EXPECT_EQ(unknown.session.Report().failedStep, "device_id");
  EXPECT_EQ(unknown.port.Calls().writes.size(), 1u);  // Read Info alone
  EXPECT_EQ(unknown.session.SentDeviceId(), std::nullopt) << "never sent";
}

// The device ID a session sent is the one its step carried, once that step went out.
TEST(TrackerSession, TheDeviceIdSentIsTheProfilesOnceItsStepWentOut) {
  Provisioned configured;
  configured.Go();
  EXPECT_EQ(configured.session.SentDeviceId(), "80571924603");

  // Sent, and the line lost before its answer: sent all the same.
  Provisioned lost;
  lost.device.SetHangUpAfter(1);  // after Read Info's reply
  lost.device.SetHangUpGap(5ms);
  lost.Go();
  EXPECT_EQ(lost.session.Report().failedStep, "device_id");
  EXPECT_EQ(lost.session.SentDeviceId(), "80571924603");

  Provisioned silent;
  silent.device.Faults().SetEvery(Fault::Silence);
  silent.Go();
  EXPECT_EQ(silent.session.Report().failedStep, "read_info");
  EXPECT_EQ(silent.session.SentDeviceId(), std::nullopt);

  Profile noDeviceId = EveryGroupProfile();
  noDeviceId.deviceId.reset();
  Provisioned without(*StepsFor(noDeviceId));
  without.Go();
  EXPECT_TRUE(without.session.Report().ok);
  EXPECT_EQ(without.session.SentDeviceId(), std::nullopt);
}

TEST(TrackerSession, APortThatCannotBeOpenedFailsAtOpen) {
  Provisioned run;
  run.port.FailOpen(OpenError::NoSuchDevice);
  run.Go();
  EXPECT_FALSE(run.session.Report().ok);
  EXPECT_EQ(run.session.Report().failedStep, "open");
  EXPECT_TRUE(run.port.Calls().writes.empty());
}

}  // namespace
}  // namespace corvel
