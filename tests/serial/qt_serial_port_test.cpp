#include "serial/qt_serial_port.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <array>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "tests/serial/pseudo_terminal.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;
using test::PseudoTerminal;
using testing::HasSubstr;
using testing::StartsWith;

constexpr auto ARRIVAL_LIMIT = 2s;

struct NameCase {
  std::string given;
  std::string opened;
};

TEST(PlatformPortNameTest, ComNamesReachTheNumberedSerialPortOthersStayAsGiven) {
  const std::vector<NameCase> cases = {
      {"COM1", "/dev/ttyS0"},
      {"COM2", "/dev/ttyS1"},
      {"COM12", "/dev/ttyS11"},
      {"COM23", "/dev/ttyS22"},
      {"com3", "/dev/ttyS2"},
      {"Com10", "/dev/ttyS9"},
      {"COM99", "/dev/ttyS98"},
      {"COM0", "COM0"},
      {"COM", "COM"},
      {"COM-1", "COM-1"},
      {"COM1a", "COM1a"},
      {"COMx", "COMx"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"ttyACM0", "ttyACM0"},
      {"/dev/pts/7", "/dev/pts/7"},
      {"", ""},
  };
  for (const auto& [given, opened] : cases) {
    EXPECT_EQ(PlatformPortName(given), opened) << "for \"" << given << "\"";
  }
}

std::vector<std::uint8_t> Pattern(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

// Runs the event loop for `period` and returns the CPU time the process used meanwhile.
std::chrono::microseconds CpuTimeWhileEventLoopRuns(std::chrono::milliseconds period) {
  const auto cpuTime = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  };
  const auto before = cpuTime();
  QEventLoop loop;
  QTimer::singleShot(period, &loop, &QEventLoop::quit);
  loop.exec();
  return cpuTime() - before;
}

// The port opened and set up the way the window does it.
class QtSerialPortOnPty : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Ok());
    OpenOn(device);
  }

  void OpenOn(const PseudoTerminal& pty) {
    const OpenResult opened = port.Open(pty.Path());
    ASSERT_TRUE(opened.Ok()) << opened.detail;
    EXPECT_TRUE(opened.detail.empty());
    port.SetInputQueueSize(PORT_QUEUE_SIZE);
    port.Purge();
    port.SetTimeouts(PortTimeouts{});
    // The pseudo-terminal refuses DTR and RTS; that must not read as a refused line.
    ASSERT_TRUE(port.Configure(LineSettings{}));
    port.SetDtr(true);
    ASSERT_TRUE(port.IsOpen());
  }

  std::size_t WaitForBytes(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + ARRIVAL_LIMIT;
    std::size_t waiting = port.BytesWaiting();
    while (waiting < count && std::chrono::steady_clock::now() < deadline) {
      ::usleep(1000);
      waiting = port.BytesWaiting();
    }
    return waiting;
  }

  PseudoTerminal device;
  QtSerialPort port;
};

TEST_F(QtSerialPortOnPty, WrittenBytesReachTheDeviceUnchanged) {
  // Every byte value, control characters included: nothing may be translated or swallowed.
  std::vector<std::uint8_t> frame(256);
  std::iota(frame.begin(), frame.end(), std::uint8_t{0});
  ASSERT_TRUE(port.Write(frame));
  EXPECT_EQ(device.Receive(frame.size(), 300ms), frame);
}

TEST_F(QtSerialPortOnPty, ReadTakesAtMostTheBufferAndLeavesTheRestQueued) {
  const auto sent = Pattern(500);
  ASSERT_TRUE(device.Send(sent));
  // No event loop runs here: the port itself must notice what the system has queued.
  ASSERT_EQ(WaitForBytes(sent.size()), sent.size());

  std::vector<std::uint8_t> received;
  std::vector<std::size_t> counts;
  std::array<std::uint8_t, 200> buffer{};
  for (int i = 0; i < 4; ++i) {
    const std::size_t count = port.Read(buffer);
    counts.push_back(count);
    received.insert(received.end(), buffer.begin(), buffer.begin() + count);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{200, 200, 100, 0}));
  EXPECT_EQ(received, sent);
  EXPECT_EQ(port.BytesWaiting(), 0u);
}

TEST_F(QtSerialPortOnPty, PurgeDiscardsWhatWasReceived) {
  ASSERT_TRUE(device.Send(Pattern(50)));
  ASSERT_EQ(WaitForBytes(50), 50u);
  port.Purge();
  std::array<std::uint8_t, 200> buffer{};
  EXPECT_EQ(port.Read(buffer), 0u);
}

TEST_F(QtSerialPortOnPty, ASecondOpenOfTheSamePortFailsAsInUse) {
  QtSerialPort other;
  const OpenResult result = other.Open(device.Path());
  EXPECT_EQ(result.error, OpenError::InUse);
  EXPECT_THAT(result.detail, HasSubstr(device.Path() + " is in use by another program"));
  EXPECT_FALSE(other.IsOpen());
  // The first owner keeps a working port.
  const std::array<std::uint8_t, 3> bytes{0x55, 0x01, 0xAA};
  ASSERT_TRUE(port.Write(bytes));
  EXPECT_EQ(device.Receive(bytes.size(), 300ms),
            std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(QtSerialPortOnPty, CloseReleasesThePortForTheNextOpen) {
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  port.Close();
  QtSerialPort next;
  EXPECT_TRUE(next.Open(device.Path()).Ok());
}

TEST(QtSerialPortOpenTest, AMissingDeviceFailsAsNoSuchDevice) {
  const std::vector<NameCase> cases = {
      {"/dev/corvel-no-such-port", "No such device: /dev/corvel-no-such-port."},
      {"ttyCorvelMissing", "No such device: /dev/ttyCorvelMissing."},
  };
  for (const auto& [name, detail] : cases) {
    QtSerialPort port;
    const OpenResult result = port.Open(name);
    EXPECT_EQ(result.error, OpenError::NoSuchDevice) << name;
    EXPECT_EQ(result.detail, detail);
    EXPECT_FALSE(port.IsOpen());
  }
}

// A device the user may not open, as a serial adapter owned by root:dialout with mode 0660 is for
// a user outside that group. The open runs in a child process as "nobody" so that the check is
// made on a real device with real rights.
TEST(QtSerialPortOpenTest, ADeviceWithoutAccessFailsAsNoPermissionAndNamesTheGroup) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ok());
  const group* dialout = ::getgrnam("dialout");
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(dialout, nullptr);
  ASSERT_NE(nobody, nullptr);
  const uid_t nobodyUid = nobody->pw_uid;
  const gid_t nobodyGid = nobody->pw_gid;
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(device.Path().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(device.Path().c_str(), 0660), 0);
  } else {
    ASSERT_EQ(::chmod(device.Path().c_str(), 0), 0);
  }

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    if (root &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGid) != 0 || ::setuid(nobodyUid) != 0)) {
      ::_exit(2);
    }
    QtSerialPort port;
    const OpenResult result = port.Open(device.Path());
    const std::string report = std::to_string(static_cast<int>(result.error)) + ":" + result.detail;
    const bool sent =
        ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(channel[1]);
  std::string report;
  std::array<char, 512> chunk{};
  for (ssize_t n; (n = ::read(channel[0], chunk.data(), chunk.size())) > 0;)
    report.append(chunk.data(), n);
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  const std::string noPermission = std::to_string(static_cast<int>(OpenError::NoPermission)) + ":";
  EXPECT_THAT(report, StartsWith(noPermission + "No permission to open " + device.Path() + "."));
  if (root) {
    EXPECT_THAT(report, HasSubstr("The user nobody is not in the group dialout"));
    EXPECT_THAT(report, HasSubstr("usermod -aG dialout nobody"));
    EXPECT_THAT(report, HasSubstr("log in again"));
  }
}

// The device goes away while the port is open. Either the next write is the first to meet it or
// the event loop notices it first; both must end with a closed port and no busy loop.
// A front end is told of bytes and of a lost line from its event loop, never from inside its
// own write or read, which would re-enter it halfway through.
TEST_F(QtSerialPortOnPty, BytesAndTheLostLineAreToldFromTheEventLoopOnly) {
  int arrivals = 0;
  int losses = 0;
  QObject::connect(&port, &QtSerialPort::bytesArrived, [&] { ++arrivals; });
  QObject::connect(&port, &QtSerialPort::lineLost, [&] { ++losses; });
  const auto sent = Pattern(20);
  ASSERT_TRUE(device.Send(sent));
  ASSERT_EQ(WaitForBytes(sent.size()), sent.size());
  std::array<std::uint8_t, 200> buffer{};
  EXPECT_EQ(port.Read(buffer), sent.size());
  EXPECT_EQ(arrivals, 0);
  CpuTimeWhileEventLoopRuns(50ms);
  EXPECT_GE(arrivals, 1);

  device.HangUp();
  EXPECT_FALSE(port.Write(std::span(sent)));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(losses, 0);
  CpuTimeWhileEventLoopRuns(50ms);
  EXPECT_EQ(losses, 1);
}

// A device that sends its reply a byte at a time, as a tracker at 9600 baud does: Linux now and
// then wakes the reader for a byte that the read then does not find, which Qt reports as a read
// error. The line is still there; the port must stay open and every byte must come through.
TEST_F(QtSerialPortOnPty, AnEmptyWakeOnALiveLineIsNoLostLine) {
  int losses = 0;
  std::vector<std::uint8_t> received;
  QObject::connect(&port, &QtSerialPort::lineLost, [&] { ++losses; });
  QObject::connect(&port, &QtSerialPort::bytesArrived, [&] {
    std::array<std::uint8_t, 200> buffer{};
    const std::size_t count = port.Read(buffer);
    received.insert(received.end(), buffer.begin(), buffer.begin() + count);
  });
  const auto sent = Pattern(4000);
  std::thread device([&] {
    for (const std::uint8_t byte : sent) {
      this->device.Send(std::span(&byte, 1));
      std::this_thread::sleep_for(50us);
    }
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (received.size() >= sent.size() || losses > 0) loop.quit();
  });
  poll.start(10ms);
  QTimer::singleShot(10s, &loop, &QEventLoop::quit);
  loop.exec();
  device.join();
  EXPECT_EQ(losses, 0);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(received, sent);
}

class QtSerialPortHangUp : public QtSerialPortOnPty, public testing::WithParamInterface<bool> {};

TEST_P(QtSerialPortHangUp, ClosesThePortWithoutSpinningAndReopensLater) {
  const bool writeFirst = GetParam();
  const std::array<std::uint8_t, 4> frame{0x55, 0xAA, 0x04, 0x01};
  std::array<std::uint8_t, 200> buffer{};
  device.HangUp();

  if (writeFirst) {
    EXPECT_FALSE(port.Write(frame));
    EXPECT_EQ(port.Read(buffer), 0u);
  }
  const auto cpu = CpuTimeWhileEventLoopRuns(1s);
  EXPECT_LT(cpu, 50ms) << "a busy loop after the hang-up";
  RecordProperty("cpuMicroseconds", static_cast<int>(cpu.count()));
  EXPECT_FALSE(port.Write(frame));
  EXPECT_EQ(port.Read(buffer), 0u);
  EXPECT_EQ(port.BytesWaiting(), 0u);
  EXPECT_FALSE(port.IsOpen());
  port.Close();

  PseudoTerminal replacement;
  ASSERT_TRUE(replacement.Ok());
  OpenOn(replacement);
  ASSERT_TRUE(port.Write(frame));
  EXPECT_EQ(replacement.Receive(frame.size(), 300ms),
            std::vector<std::uint8_t>(frame.begin(), frame.end()));
}

INSTANTIATE_TEST_SUITE_P(, QtSerialPortHangUp, testing::Bool(), [](const auto& info) {
  return info.param ? std::string("WriteMeetsItFirst") : std::string("EventLoopMeetsItFirst");
});

}  // namespace
}  // namespace corvel
