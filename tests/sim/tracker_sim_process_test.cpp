// Runs the real tracker-sim on a pseudo-terminal. Waits poll a deadline; nothing sleeps blind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/sim/test_bytes.h"

extern char** environ;

namespace corvel::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Hex;
using Bytes = std::vector<std::uint8_t>;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

class SimProcess {
 public:
  bool Start(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), TRACKER_SIM_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, TRACKER_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    stdout_ = out[0];
    return rc == 0;
  }

  // The next stdout line, or empty when the deadline passes first.
  std::string ReadLine(Clock::time_point deadline) {
    for (;;) {
      if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
        std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return line;
      }
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, RemainingMs(deadline)) <= 0) return {};
      char buf[512];
      const auto n = read(stdout_, buf, sizeof buf);
      if (n <= 0) return {};
      pending_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // CPU time (user + system) in clock ticks, from /proc.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    long utime = 0;
    long stime = 0;
    fields >> utime >> stime;
    return utime + stime;
  }

  // Exit status after SIGTERM, or -1 when it does not end in time.
  int Terminate(Clock::time_point deadline) {
    kill(pid_, SIGTERM);
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(5ms);
    }
    return -1;
  }

  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
};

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
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--quiet"}));
  const std::string portLine = sim.ReadLine(Clock::now() + 5s);
  ASSERT_EQ(portLine.rfind("PORT /dev/", 0), 0u) << portLine;
  const std::string path = portLine.substr(5);

  const int fd = OpenRaw(path);
  ASSERT_GE(fd, 0) << path;
  const Bytes command = Hex("AA 55 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A");
  ASSERT_EQ(write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  EXPECT_EQ(ReadBytes(fd, 16, Clock::now() + 2s),
            Hex("55 AA 0C 01 38 30 35 37 31 39 32 34 36 30 33 4A"));
  close(fd);

  // Nobody has the port open now: the emulator must sleep, not spin on a hung-up line.
  const long before = sim.CpuTicks();
  std::this_thread::sleep_for(1s);
  const long used = sim.CpuTicks() - before;
  EXPECT_LE(used, 2) << "clock ticks of CPU in 1 s idle";

  // The port can be opened again and still answers.
  const int again = OpenRaw(path);
  ASSERT_GE(again, 0);
  const Bytes protocol = Hex("AA 55 02 D2 01 D5");
  ASSERT_EQ(write(again, protocol.data(), protocol.size()), 6);
  EXPECT_EQ(ReadBytes(again, 5, Clock::now() + 2s), Hex("55 AA 01 D2 D3"));
  close(again);

  EXPECT_EQ(sim.Terminate(Clock::now() + 3s), 0);
}

}  // namespace
}  // namespace corvel::sim
