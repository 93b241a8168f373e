/*
 * Starts the simulator as a child process and gathers its standard output line by line on a reader
 * thread, with process measurements read from /proc alongside. The constructor returns once the
 * port line has appeared, the output has ended or ten seconds have passed. The mutex guards the
 * lines and the end flag, and the condition variable wakes waiters when either changes. Stopping
 * the child ends its output, which lets the reader finish and be joined.
 */
#include "tests/support/tracker_sim_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace corvel::testing {

TrackerSimProcess::TrackerSimProcess(std::vector<std::string> args) {
  // Close-on-exec on both ends, so that no other child started later holds them; the dup2 below
  // still gives this child the write end as its standard output.
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  std::vector<std::string> argv = {TRACKER_SIM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers lead into argv's strings, so argv must not change until the spawn is done.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process kept its copy of the write end, the reader would never see the end of the
  // output.
  close(out[1]);
  if (spawned != 0) {
    pid = -1;
    close(out[0]);
    return;
  }
  reader = std::thread([this, fd = out[0]] { ReadOutput(fd); });
  const auto first = WaitForLine([](const std::string& l) { return l.rfind("PORT ", 0) == 0; },
                                 std::chrono::seconds(10));
  if (first) portPath = Lines()[*first].substr(5);
}

TrackerSimProcess::~TrackerSimProcess() {
  // The order matters: the reader sits in a blocking read until the child is gone, so joining
  // first could hang.
  Stop();
  if (reader.joinable()) reader.join();
}

void TrackerSimProcess::ReadOutput(int fd) {
  std::string pending;
  char buffer[4096];
  while (true) {
    // A read may end mid-line; the rest waits in pending for the next one. Text after the last
    // newline is not recorded.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      {
        std::lock_guard lock(mutex);
        lines.push_back(pending.substr(0, end));
      }
      changed.notify_all();
      pending.erase(0, end + 1);
    }
  }
  close(fd);
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  changed.notify_all();
}

void TrackerSimProcess::ClearLines() {
  std::lock_guard lock(mutex);
  lines.clear();
}

std::vector<std::string> TrackerSimProcess::Lines() const {
  std::lock_guard lock(mutex);
  return lines;
}

std::optional<std::size_t> TrackerSimProcess::WaitForLine(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout,
    std::size_t from) {
  std::unique_lock lock(mutex);
  std::optional<std::size_t> found;
  // The match runs with the mutex held, so it must not call Lines or ClearLines. Once the output
  // has ended the wait stops early, with no index if nothing matched.
  changed.wait_for(lock, timeout, [&] {
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (match(lines[i])) {
        found = i;
        return true;
      }
    }
    return ended;
  });
  return found;
}

int TrackerSimProcess::Stop() {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Forgetting the reaped pid makes a second call, such as the destructor's, return -1 instead of
  // signalling a reused number.
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<double> ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string content((std::istreambuf_iterator<char>(stat)),
                            std::istreambuf_iterator<char>());
  // Fields after the command name, which sits in parentheses and may hold blanks. A process that
  // has been reaped has no file left to read.
  const std::size_t nameEnd = content.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(content.substr(nameEnd + 1));
  std::string field;
  unsigned long long ticks = 0;
  int found = 0;
  // Counting starts at 3 because the pid and the name are fields 1 and 2. With 150 and 50 ticks at
  // 100 per second the result is 2.0.
  for (int i = 3; found < 2 && fields >> field; ++i) {
    if (i != 14 && i != 15) continue;  // utime, stime
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    ticks += value;
    ++found;
  }
  if (found < 2) return std::nullopt;
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int OpenFileDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count - 3;  // ".", ".." and the directory's own descriptor
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  // The second number in statm counts pages: 500 resident pages of 4096 bytes give 2000.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace corvel::testing
