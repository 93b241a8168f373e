#include "tests/support/tracker_sim_process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace corvel::testing {

TrackerSimProcess::TrackerSimProcess(std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) return;
  std::vector<std::string> argv = {TRACKER_SIM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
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
  Stop();
  if (reader.joinable()) reader.join();
}

void TrackerSimProcess::ReadOutput(int fd) {
  std::string pending;
  char buffer[4096];
  while (true) {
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

std::vector<std::string> TrackerSimProcess::Lines() const {
  std::lock_guard lock(mutex);
  return lines;
}

std::optional<std::size_t> TrackerSimProcess::WaitForLine(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout,
    std::size_t from) {
  std::unique_lock lock(mutex);
  std::optional<std::size_t> found;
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
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which sits in parentheses and may hold blanks.
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace corvel::testing
