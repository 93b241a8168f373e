// Runs the real tracker-sim on a pseudo-terminal. Waits poll a deadline; nothing sleeps blind.
#include "tests/support/tracker_sim_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/test_bytes.h"

namespace corvel::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Hex;
using Bytes = std::vector<std::uint8_t>;
using corvel::testing::ProcessCpuSeconds;
using corvel::testing::TrackerSimProcess;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fd;
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

Bytes ReadBytes(int fd, std::size_t want, Clock::time_point deadline) {
  Bytes out;
  while (out.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, RemainingMs(deadline)) <= 0) break;
    std::uint8_t buf[256];
    const auto n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

TEST(TrackerSimProcess, EchoesOverAPseudoTerminalIdlesAndEndsOnSigterm) {
  TrackerSimProcess sim({"--quiet"});
  ASSERT_TRUE(sim.Started());
  const std::string& path = sim.PortPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;

  const int fd = OpenRaw(path);
  ASSERT_GE(fd, 0) << path;
  const Bytes command = Hex("AA 55 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A");
  ASSERT_EQ(write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  EXPECT_EQ(ReadBytes(fd, 16, Clock::now() + 2s),
            Hex("55 AA 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A"));
  close(fd);

  // Nobody has the port open now: the emulator must sleep, not spin on a hung-up line.
  const auto before = ProcessCpuSeconds(sim.Pid());
  ASSERT_TRUE(before.has_value());
  std::this_thread::sleep_for(1s);
  const auto after = ProcessCpuSeconds(sim.Pid());
  ASSERT_TRUE(after.has_value()) << "the emulator ended while idle";
  EXPECT_LE(*after - *before, 0.02) << "CPU seconds in 1 s idle";

  // The port can be opened again and still answers.
  const int again = OpenRaw(path);
  ASSERT_GE(again, 0);
  const Bytes protocol = Hex("AA 55 02 D2 01 D5");
  ASSERT_EQ(write(again, protocol.data(), protocol.size()), 6);
  EXPECT_EQ(ReadBytes(again, 5, Clock::now() + 2s), Hex("55 AA 01 D2 D3"));
  close(again);

  EXPECT_EQ(sim.Stop(), 0);
}

TEST(TrackerSimProcess, ReplacesOnlyItsOwnLink) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvel-link-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "notes.txt";
  std::ofstream(file) << "keep me";
  {
    TrackerSimProcess sim({"--quiet", "--link", file.string()});
    ASSERT_TRUE(sim.Started());
    EXPECT_EQ(sim.Stop(), 0);
  }
  std::ifstream kept(file);
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "keep me");

  const auto link = dir / "tracker";
  {
    TrackerSimProcess sim({"--quiet", "--link", link.string()});
    ASSERT_TRUE(sim.Started());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), sim.PortPath());
    EXPECT_EQ(sim.Stop(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  std::filesystem::remove_all(dir);
}

// What the descriptors of a process point at ("pipe:[1234]", "/dev/ptmx", ...).
std::vector<std::string> DescriptorTargets(pid_t pid) {
  std::vector<std::string> targets;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
  }
  return targets;
}

// The terminals a process holds open: its pseudo-terminals' master ("/dev/ptmx") and other ends.
std::vector<std::string> TerminalsHeld(pid_t pid) {
  std::vector<std::string> terminals;
  for (const std::string& target : DescriptorTargets(pid)) {
    if (target == "/dev/ptmx" || target.rfind("/dev/pts/", 0) == 0) terminals.push_back(target);
  }
  return terminals;
}

// Pulled out, on a signal or after a time: the link goes first, then the line, for good. The
// terminal's number is free again then, and another process (a test beside this one) may get a
// new terminal under the same name at once: what proves the line gone is the emulator holding no
// terminal and a user's open port hung up, not whether the name can be opened.
TEST(TrackerSimProcess, UnplugsOnRequest) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvel-unplug-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto link = dir / "slot-1";
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "SIGUSR1" : "--unplug-after-ms");
    std::vector<std::string> args = {"--link", link.string()};
    if (!bySignal) args.insert(args.end(), {"--unplug-after-ms", "50"});
    TrackerSimProcess sim(args);
    ASSERT_TRUE(sim.Started());
    int user = -1;  // the port as a user holds it when the adapter is pulled out
    if (bySignal) {
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      user = OpenRaw(sim.PortPath());
      ASSERT_GE(user, 0) << sim.PortPath();
      kill(sim.Pid(), SIGUSR1);
    }
    ASSERT_TRUE(sim.WaitForLine([](const std::string& l) { return l == "UNPLUGGED"; }, 10s));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    // The line has gone: the emulator holds neither end of it any more.
    EXPECT_EQ(TerminalsHeld(sim.Pid()), std::vector<std::string>{});
    if (user >= 0) {
      pollfd p{user, POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 0), 1);
      EXPECT_TRUE(p.revents & POLLHUP) << p.revents;
      const std::uint8_t byte = 0xAA;
      EXPECT_LT(write(user, &byte, 1), 0) << "written to a line that has gone";
      // Its name went with it: what answers to the name now, if anything, was made since.
      struct stat held {};
      struct stat named {};
      ASSERT_EQ(fstat(user, &held), 0);
      if (stat(sim.PortPath().c_str(), &named) == 0) {
        EXPECT_FALSE(named.st_ino == held.st_ino && named.st_ctim.tv_sec == held.st_ctim.tv_sec &&
                     named.st_ctim.tv_nsec == held.st_ctim.tv_nsec)
            << sim.PortPath() << " is still the unplugged line's terminal";
      }
      close(user);
    }
    EXPECT_EQ(sim.Stop(), 0);
  }
  std::filesystem::remove_all(dir);
}

TEST(TrackerSimProcess, TheCpuOfAProcessThatHasGoneSaysSo) {
  TrackerSimProcess sim({"--quiet"});
  ASSERT_TRUE(sim.Started());
  const pid_t pid = sim.Pid();
  EXPECT_TRUE(ProcessCpuSeconds(pid).has_value());
  EXPECT_EQ(sim.Stop(), 0);  // reaped: nothing of it is left in /proc
  EXPECT_EQ(ProcessCpuSeconds(pid), std::nullopt);
}

TEST(TrackerSimProcess, ALaterChildInheritsNoEndOfAnEarlierOnesOutputPipe) {
  TrackerSimProcess first({"--quiet"});
  ASSERT_TRUE(first.Started());
  const std::string firstOutput =
      std::filesystem::read_symlink("/proc/" + std::to_string(first.Pid()) + "/fd/1").string();
  ASSERT_EQ(firstOutput.rfind("pipe:", 0), 0u) << firstOutput;

  TrackerSimProcess second({"--quiet"});
  ASSERT_TRUE(second.Started());
  const auto targets = DescriptorTargets(second.Pid());
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(std::count(targets.begin(), targets.end(), firstOutput), 0);
}

}  // namespace
}  // namespace corvel::sim
