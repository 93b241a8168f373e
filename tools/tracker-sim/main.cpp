// tracker-sim: the tracker on a pseudo-terminal. Prints "PORT <path>" first, then every frame in
// both directions. SIGINT/SIGTERM reach the loop through a pipe, so it ends cleanly.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/tracker-sim/pty_emulator.h"
#include "tools/tracker-sim/sim_options.h"

namespace {

int signalPipe[2] = {-1, -1};
int unplugPipe[2] = {-1, -1};  // SIGUSR1: pull the adapter out

void Notify(int fd) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto n = write(fd, &byte, 1);
  errno = saved;
}

void OnSignal(int) {
  Notify(signalPipe[1]);
}

void OnUnplug(int) {
  Notify(unplugPipe[1]);
}

bool InstallSignals() {
  if (pipe(signalPipe) != 0 || pipe(unplugPipe) != 0) return false;
  for (int fd : {signalPipe[0], signalPipe[1], unplugPipe[0], unplugPipe[1]}) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGINT, &action, nullptr) != 0) return false;
  if (sigaction(SIGTERM, &action, nullptr) != 0) return false;
  action.sa_handler = OnUnplug;
  if (sigaction(SIGUSR1, &action, nullptr) != 0) return false;
  signal(SIGPIPE, SIG_IGN);  // a reader of our stdout may go away first
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvel::sim;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedOptions parsed = ParseSimOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tracker-sim: %s\n%s", parsed.error.c_str(), SIM_USAGE);
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(SIM_USAGE, stdout);
    return 0;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!InstallSignals()) {
    std::perror("tracker-sim: signals");
    return 1;
  }
  PtyEmulator emulator(parsed.options);
  return emulator.Run(signalPipe[0], unplugPipe[0]);
}
