// The tracker-sim program run as a child process: its PORT line read, its output collected on a
// thread (so it never blocks on a full pipe), and SIGTERM at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvel::testing {

class TrackerSimProcess {
 public:
  explicit TrackerSimProcess(std::vector<std::string> args);
  ~TrackerSimProcess();
  TrackerSimProcess(const TrackerSimProcess&) = delete;
  TrackerSimProcess& operator=(const TrackerSimProcess&) = delete;

  bool Started() const { return !portPath.empty(); }
  const std::string& PortPath() const { return portPath; }
  pid_t Pid() const { return pid; }

  std::vector<std::string> Lines() const;
  // Forgets the lines printed so far (a long run keeps only what it still looks at).
  void ClearLines();
  // Waits until a line printed so far (from `from` on) satisfies `match`; returns its index.
  std::optional<std::size_t> WaitForLine(const std::function<bool(const std::string&)>& match,
                                         std::chrono::milliseconds timeout, std::size_t from = 0);
  // SIGTERM, then the exit status (-1 when it did not exit normally).
  int Stop();

 private:
  void ReadOutput(int fd);

  pid_t pid = -1;
  std::string portPath;
  std::thread reader;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool ended = false;
};

// CPU seconds a process has used (user + system), from /proc; nullopt once the process is gone.
std::optional<double> ProcessCpuSeconds(pid_t pid);
// Open file descriptors and resident memory of this process.
int OpenFileDescriptors();
long ResidentKilobytes();

}  // namespace corvel::testing
