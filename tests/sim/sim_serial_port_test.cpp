/*
 * Drives a simulated serial port joined to a simulated tracker, with no real time passing. A write
 * hands the frame to the device, whose reply is queued in the port and becomes readable once the
 * virtual clock, moved by Advance, reaches its time. Faults and the hang-up limit are set on the
 * device before the write they are to affect, while failures of the port's own calls are set on
 * the port.
 */
#include "tools/tracker-sim/sim_serial_port.h"

#include <gtest/gtest.h>

#include "tests/sim/test_bytes.h"

namespace corvel::sim {
namespace {

using namespace std::chrono_literals;
using test::Hex;
using test::PROTOCOL;
using test::PROTOCOL_REPLY;
using Bytes = std::vector<std::uint8_t>;

class SimPort : public testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a port that did
  // not open.
  void SetUp() override { ASSERT_TRUE(port.Open("COM3").Ok()); }

  // Takes only what is readable now: the buffer is sized by BytesWaiting, then cut to the count
  // Read returns. Bytes still in flight are left for a call after Advance.
  Bytes ReadAll() {
    Bytes out(port.BytesWaiting());
    out.resize(port.Read(out));
    return out;
  }

  // Declared before the port, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  TrackerDevice device;
  SimSerialPort port{device};
};

TEST_F(SimPort, ReplyIsQueuedAtOnceAndReadLimitLeavesTheRest) {
  ASSERT_TRUE(port.Write(PROTOCOL));
  EXPECT_EQ(port.BytesWaiting(), PROTOCOL_REPLY.size());
  std::array<std::uint8_t, 2> small{};
  ASSERT_EQ(port.Read(small), 2u);
  EXPECT_EQ(Bytes(small.begin(), small.end()), Hex("55 AA"));
  EXPECT_EQ(ReadAll(), Hex("01 D2 D3"));
  EXPECT_EQ(port.BytesWaiting(), 0u);
}

TEST_F(SimPort, DelaysRunOnTheVirtualClock) {
  device.Faults().SetEvery(Fault::Delay);
  device.SetFaultDelay(300ms);
  ASSERT_TRUE(port.Write(PROTOCOL));
  // One millisecond short of the delay the whole reply is still in flight; the last one makes it
  // due, so a reply is readable at exactly 300 ms.
  port.Advance(299ms);
  EXPECT_EQ(port.BytesWaiting(), 0u);
  EXPECT_EQ(port.BytesInFlight(), PROTOCOL_REPLY.size());
  port.Advance(1ms);
  EXPECT_EQ(ReadAll(), PROTOCOL_REPLY);
}

TEST_F(SimPort, SplitReplyArrivesInTwoReads) {
  device.Faults().SetEvery(Fault::Split);
  ASSERT_TRUE(port.Write(PROTOCOL));
  EXPECT_EQ(ReadAll(), Hex("55 AA"));
  port.Advance(DEFAULT_SPLIT_GAP);
  EXPECT_EQ(ReadAll(), Hex("01 D2 D3"));
}

TEST_F(SimPort, RepliesDoNotOvertakeEachOther) {
  device.Faults().QueueNext(Fault::Delay, 1);
  ASSERT_TRUE(port.Write(PROTOCOL));
  // Only the first reply is delayed (count 1). The second has no delay of its own but waits behind
  // the first, so nothing is readable yet, and later all ten bytes arrive in the order of the
  // commands.
  ASSERT_TRUE(port.Write(Hex("AA 55 02 D3 10 E5")));
  EXPECT_EQ(port.BytesWaiting(), 0u);
  port.Advance(DEFAULT_FAULT_DELAY);
  EXPECT_EQ(ReadAll(), Hex("55 AA 01 D2 D3 55 AA 01 D3 D4"));
}

TEST_F(SimPort, PurgeAndInjectedInput) {
  port.InjectInput(Hex("01 02 03"));
  EXPECT_EQ(port.BytesWaiting(), 3u);
  port.Purge();
  EXPECT_EQ(port.BytesWaiting(), 0u);
  port.InjectInput(PROTOCOL_REPLY);
  EXPECT_EQ(ReadAll(), PROTOCOL_REPLY);
  EXPECT_EQ(port.Calls().purges, 1u);
}

TEST_F(SimPort, HangUpFailsWritesAndReadsUntilReopened) {
  device.SetHangUpAfter(1);
  ASSERT_TRUE(port.Write(PROTOCOL));
  EXPECT_EQ(port.BytesWaiting(), PROTOCOL_REPLY.size());  // the last reply is still readable
  // The reply was left unread on purpose: once the gap has passed, its bytes are gone too, as the
  // empty read below shows.
  port.Advance(DEFAULT_HANGUP_GAP);
  EXPECT_TRUE(port.HungUp());
  EXPECT_FALSE(port.Write(PROTOCOL));
  std::array<std::uint8_t, 8> buf{};
  EXPECT_EQ(port.Read(buf), 0u);
  EXPECT_EQ(port.BytesWaiting(), 0u);
  EXPECT_FALSE(port.Configure(LineSettings{}));

  // Closing and opening again ends the hang-up, and the next reply comes through although the
  // limit was 1.
  port.Close();
  ASSERT_TRUE(port.Open("COM3").Ok());
  ASSERT_TRUE(port.Write(PROTOCOL));
  EXPECT_EQ(ReadAll(), PROTOCOL_REPLY);
}

TEST(SimSerialPort, OpenConfigureWriteFailuresAndCallRecord) {
  TrackerDevice device;
  SimSerialPort port{device};
  port.FailOpen(OpenError::NoSuchDevice);
  EXPECT_EQ(port.Open("COM9").error, OpenError::NoSuchDevice);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.Write(PROTOCOL));  // closed

  port.FailOpen(OpenError::None);
  ASSERT_TRUE(port.Open("COM1").Ok());
  EXPECT_EQ(port.Open("COM1").error, OpenError::InUse);

  LineSettings settings;
  settings.baudRate = 9600;
  EXPECT_TRUE(port.Configure(settings));
  port.FailConfigure(true);
  EXPECT_FALSE(port.Configure(settings));
  port.SetDtr(true);

  port.FailWrite(true);
  EXPECT_FALSE(port.Write(PROTOCOL));
  EXPECT_EQ(port.BytesWaiting(), 0u);  // the device never saw it
  port.FailWrite(false);
  EXPECT_TRUE(port.Write(PROTOCOL));

  port.Close();
  port.Close();  // harmless when closed

  const SerialCalls& calls = port.Calls();
  EXPECT_EQ(calls.openNames, (std::vector<std::string>{"COM9", "COM1", "COM1"}));
  ASSERT_TRUE(calls.settings.has_value());
  EXPECT_EQ(calls.settings->baudRate, 9600u);
  EXPECT_EQ(calls.dtr, std::vector<bool>{true});
  // The second Close found the port closed and is not counted.
  EXPECT_EQ(calls.closes, 1u);
  // Refused writes are recorded as well: one on the closed port, one under FailWrite and one that
  // succeeded make 3.
  EXPECT_EQ(calls.writes.size(), 3u);
}

TEST(SimSerialPort, RepliesArrivingWhileClosedAreLost) {
  TrackerDevice device;
  device.Faults().SetEvery(Fault::Delay);
  SimSerialPort port{device};
  ASSERT_TRUE(port.Open("COM1").Ok());
  ASSERT_TRUE(port.Write(PROTOCOL));
  port.Close();
  // The reply falls due while the port is closed, so it is dropped and not kept for the next Open.
  port.Advance(DEFAULT_FAULT_DELAY);
  ASSERT_TRUE(port.Open("COM1").Ok());
  EXPECT_EQ(port.BytesWaiting(), 0u);
  EXPECT_EQ(port.BytesInFlight(), 0u);
}

}  // namespace
}  // namespace corvel::sim
