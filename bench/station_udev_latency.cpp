// The station (corvel-provision --watch) on udev's path, USB serial adapters mocked with
// umockdev (tests/udev): the time from a plug (the adapter's devices made and their "add"s sent)
// to the station's first byte of Read Info on the adapter's line, nobody answering.
//
//   one    COUNT plugs into one socket, one after the other: median and maximum
//   many   N adapters plugged at once: each one's time, and the last first byte's since its plug
//   idle   nothing plugged: the station's CPU and wake-ups over SECONDS
//
//   tests/udev/mocked-udev --preload LIB station_udev_latency one [COUNT] | many [N] | idle
//   [SECONDS]
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/udev/mock_adapters.h"
#include "tests/udev/watch_station.h"

namespace {

using namespace corvel::testing;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Waits for the first byte on each line; its arrival, or none after `timeout`.
std::vector<Clock::time_point> FirstBytes(const std::vector<int>& fds,
                                          std::chrono::milliseconds timeout) {
  std::vector<Clock::time_point> arrived(fds.size());
  std::vector<bool> seen(fds.size(), false);
  const auto until = Clock::now() + timeout;
  for (std::size_t left = fds.size(); left > 0 && Clock::now() < until;) {
    std::vector<pollfd> waiting;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (seen[i]) continue;
      waiting.push_back({fds[i], POLLIN, 0});
      which.push_back(i);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (poll(waiting.data(), waiting.size(), static_cast<int>(std::max<long>(0, wait.count()))) <=
        0) {
      break;
    }
    const auto now = Clock::now();
    for (std::size_t k = 0; k < waiting.size(); ++k) {
      if ((waiting[k].revents & POLLIN) == 0) continue;
      seen[which[k]] = true;
      arrived[which[k]] = now;
      --left;
    }
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (!seen[i]) arrived[i] = Clock::time_point{};
  }
  return arrived;
}

void Unplug(MockAdapter& adapter) {
  MockAdapters::Get().Unplug(adapter);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[(values.size() - 1) / 2];
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

int One(WatchStation& station, int count) {
  std::vector<double> times;
  std::vector<double> sinceSent;  // from the plugging call's return: the mock's own part left out
  int missed = 0;
  for (int i = 0; i < count; ++i) {
    const auto plugged = Clock::now();
    MockAdapter adapter = MockAdapters::Get().PlugUsb(1);
    const auto sent = Clock::now();
    const auto arrived = FirstBytes({adapter.lines.front().trackerFd}, std::chrono::seconds(5));
    if (arrived.front() == Clock::time_point{}) {
      ++missed;
    } else {
      times.push_back(Ms(arrived.front() - plugged));
      sinceSent.push_back(Ms(arrived.front() - sent));
    }
    Unplug(adapter);
    // The session ends as the line is lost; the next plug finds the station waiting again.
    station.WaitForReports(static_cast<std::size_t>(i + 1), std::chrono::seconds(10));
  }
  if (times.empty()) {
    std::printf("plug to first byte: no byte came (%d plugs)\n", count);
    return 1;
  }
  std::printf(
      "udev, plug to first byte of Read Info (%zu plugs, %d without a byte): median %.2f ms, "
      "max %.2f ms; from the plugging call's return: median %.2f ms, max %.2f ms\n",
      times.size(), missed, Median(times), Max(times), Median(sinceSent), Max(sinceSent));
  return missed == 0 ? 0 : 1;
}

// The first byte on each line, timed as it comes by a thread of its own while lines are still
// being added.
class FirstByteWatch {
 public:
  FirstByteWatch() : set(epoll_create1(EPOLL_CLOEXEC)) {
    watcher = std::thread([this] { Watch(); });
  }
  ~FirstByteWatch() {
    done = true;
    watcher.join();
    close(set);
  }

  void Add(std::size_t index, int fd) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = index;
    epoll_ctl(set, EPOLL_CTL_ADD, fd, &event);
  }
  // The arrivals once `count` lines have had one (or `timeout` passed); unset: none came.
  std::vector<Clock::time_point> Wait(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, timeout, [&] { return seen == count; });
    return arrived;
  }

 private:
  void Watch() {
    while (!done) {
      epoll_event events[16];
      const int n = epoll_wait(set, events, 16, 50);
      const auto now = Clock::now();
      std::lock_guard lock(mutex);
      for (int i = 0; i < n; ++i) {
        const auto index = static_cast<std::size_t>(events[i].data.u64);
        if (arrived.size() <= index) arrived.resize(index + 1);
        arrived[index] = now;
        ++seen;
      }
      if (n > 0) changed.notify_all();
    }
  }

  int set;
  std::thread watcher;
  std::atomic<bool> done{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Clock::time_point> arrived;
  std::size_t seen = 0;
};

int Many(int count) {
  std::vector<MockAdapter> adapters;
  std::vector<Clock::time_point> plugged;
  std::vector<Clock::time_point> sent;
  FirstByteWatch watch;
  for (int socket = 1; socket <= count; ++socket) {
    plugged.push_back(Clock::now());
    adapters.push_back(MockAdapters::Get().PlugUsb(socket));
    sent.push_back(Clock::now());
    watch.Add(adapters.size() - 1, adapters.back().lines.front().trackerFd);
  }
  auto arrived = watch.Wait(adapters.size(), std::chrono::seconds(10));
  arrived.resize(adapters.size());
  std::vector<double> times;
  int missed = 0;
  std::size_t last = 0;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    if (arrived[i] == Clock::time_point{}) {
      ++missed;
      continue;
    }
    times.push_back(Ms(arrived[i] - plugged[i]));
    if (arrived[i] > arrived[last]) last = i;
  }
  for (MockAdapter& adapter : adapters) Unplug(adapter);
  std::printf(
      "udev, %d adapters plugged at once (the plugging took %.1f ms): %d without a byte; plug to "
      "first byte median %.2f ms, max %.2f ms; the last first byte came %.2f ms after its plug, "
      "%.2f ms after the first plug\n",
      count, Ms(sent.back() - plugged.front()), missed, Median(times), Max(times),
      Ms(arrived[last] - plugged[last]), Ms(arrived[last] - plugged.front()));
  return missed == 0 ? 0 : 1;
}

// CPU ticks (user + system) and voluntary context switches of a process, from /proc.
std::pair<long, long> Usage(qint64 pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream stat(proc + "/stat");
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  long wakeUps = 0;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakeUps = std::stol(line.substr(24));
  }
  return {ticks, wakeUps};
}

int Idle(WatchStation& station, int seconds) {
  WaitFor([] { return false; }, std::chrono::milliseconds(500));  // settled after its start
  const auto [ticks0, wakeUps0] = Usage(station.Pid());
  sleep(static_cast<unsigned>(seconds));
  const auto [ticks1, wakeUps1] = Usage(station.Pid());
  std::printf("udev, idle with nothing plugged: %.3f %% of a core over %d s, %ld wake-ups\n",
              100.0 * static_cast<double>(ticks1 - ticks0) /
                  static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds,
              seconds, wakeUps1 - wakeUps0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!MockAdapters::Prepare(error)) {
    std::fprintf(stderr, "station_udev_latency: %s\n", error.c_str());
    return 2;
  }
  QCoreApplication app(argc, argv);
  const std::string part = argc > 1 ? argv[1] : "one";
  const int number = argc > 2 ? std::atoi(argv[2]) : 0;
  WatchStation station(QStringLiteral(CORVEL_PROVISION_PATH),
                       QStringLiteral(CORVEL_EXAMPLE_PROFILE));
  if (!station.Start({QStringLiteral("--quiet"), QStringLiteral("--no-history")})) {
    std::fprintf(stderr, "station_udev_latency: the station did not start:\n%s\n",
                 qPrintable(station.Err()));
    return 1;
  }
  int status = 2;
  if (part == "one") status = One(station, number > 0 ? number : 50);
  if (part == "many") status = Many(number > 0 ? number : 16);
  if (part == "idle") status = Idle(station, number > 0 ? number : 60);
  station.Finish();
  return status;
}
