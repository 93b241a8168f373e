// The udev soak: rounds of USB serial adapters (mocked with umockdev) plugged into 8 hub
// sockets of a running station (corvel-provision --watch) and pulled out again. Each plug is a
// tracker with random faults, pulled once configured, or one that goes silent after Read Info
// and is pulled mid-session, once its second step's frame has arrived or once more after a
// retransmission. Checked: exactly one report line per plug, with the outcome the plug called
// for; the station's descriptors and memory flat.
//
//   tests/udev/mocked-udev corvel_udev_soak [--rounds N] [--sockets N] [--seed S]
//                                           [--fault-rate PERCENT]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>
#include <fstream>
#include <list>
#include <memory>
#include <random>
#include <string>

#include "tests/udev/mock_adapters.h"
#include "tests/udev/mock_tracker.h"
#include "tests/udev/watch_station.h"

namespace {

using namespace corvel::testing;

struct Figures {
  int descriptors = 0;
  long residentKb = 0;
};

// Descriptors and resident memory of process `pid`, from /proc.
Figures Measure(qint64 pid) {
  Figures figures;
  const QString proc = QStringLiteral("/proc/%1").arg(pid);
  figures.descriptors = static_cast<int>(
      QDir(proc + QStringLiteral("/fd")).entryList(QDir::Files | QDir::System).size());
  std::ifstream status((proc + QStringLiteral("/status")).toStdString());
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) figures.residentKb = std::stol(line.substr(6));
  }
  return figures;
}

// Whether process `pid` holds a terminal open: a station with no adapter plugged holds none.
bool HoldsATerminal(qint64 pid) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.startsWith(QStringLiteral("/dev/pts/")) ||
        target.startsWith(QStringLiteral("/dev/tty"))) {
      return true;
    }
  }
  return false;
}

struct Plugged {
  int socket = 0;
  bool pulledMidSession = false;
  std::size_t pullAfter = 0;  // commands received before it is pulled mid-session
  MockAdapter adapter;
  std::unique_ptr<MockTracker> tracker;
};

void Pull(Plugged& plugged) {
  if (!plugged.tracker) return;
  plugged.tracker->Stop();
  // Perhaps from inside the event loop's wait: gone once the loop is back.
  plugged.tracker.release()->deleteLater();
  MockAdapters::Get().Unplug(plugged.adapter);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!MockAdapters::Prepare(error)) {
    std::fprintf(stderr, "udev soak: %s\n", error.c_str());
    return 2;
  }
  QCoreApplication app(argc, argv);
  int rounds = 125;
  int sockets = 8;
  unsigned seed = 1;
  unsigned faultRate = 30;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QStringLiteral("--rounds")) rounds = args[i + 1].toInt();
    if (args[i] == QStringLiteral("--sockets")) sockets = args[i + 1].toInt();
    if (args[i] == QStringLiteral("--seed")) seed = args[i + 1].toUInt();
    if (args[i] == QStringLiteral("--fault-rate")) faultRate = args[i + 1].toUInt();
  }
  std::mt19937 random(seed);

  WatchStation station(QStringLiteral(CORVEL_PROVISION_PATH),
                       QStringLiteral(CORVEL_EXAMPLE_PROFILE));
  if (!station.Start({QStringLiteral("--quiet")})) {
    std::fprintf(stderr, "udev soak: the station did not start:\n%s\n", qPrintable(station.Err()));
    return 1;
  }

  std::size_t plugs = 0;
  std::size_t pulledMidSession = 0;
  int wrong = 0;
  Figures first;
  QElapsedTimer took;
  took.start();
  for (int round = 0; round < rounds && wrong == 0; ++round) {
    std::list<Plugged> plugged;
    for (int socket = 1; socket <= sockets; ++socket) {
      Plugged& plug = plugged.emplace_back();
      plug.socket = socket;
      plug.pulledMidSession = random() % 4 == 0;
      plug.adapter = MockAdapters::Get().PlugUsb(socket);
      plug.tracker = std::make_unique<MockTracker>(plug.adapter.lines.front());
      corvel::sim::FaultPlan& faults = plug.tracker->Device().Faults();
      if (plug.pulledMidSession) {
        // Read Info answered, then silence: the session waits in its second step until the
        // adapter goes, which is once that step's frame has come (the history has answered by
        // then), or its retransmission.
        faults.QueueNext(corvel::sim::Fault::None, 1);
        faults.SetEvery(corvel::sim::Fault::Silence);
        plug.pullAfter = 2 + random() % 2;
        ++pulledMidSession;
      } else {
        faults.SetRandom(static_cast<std::uint32_t>(random()), faultRate);
      }
      ++plugs;
    }
    // One line per plug: wait for this round's, pulling the silent ones as their frames come,
    // then pull out what is left.
    const bool reported = WaitFor(
        [&] {
          for (Plugged& plug : plugged) {
            if (plug.pullAfter != 0 && plug.tracker &&
                plug.tracker->CommandsReceived() >= plug.pullAfter) {
              Pull(plug);
            }
          }
          return station.Reports().size() >= plugs;
        },
        std::chrono::seconds(60));
    for (Plugged& plug : plugged) Pull(plug);
    const auto& lines = station.Reports();
    if (!reported || lines.size() != plugs) {
      std::fprintf(stderr, "round %d: %zu report lines for %zu plugs\n", round, lines.size(),
                   plugs);
      ++wrong;
      break;
    }
    for (const Plugged& plug : plugged) {
      const QString slot = QString::fromStdString(SocketSlot(plug.socket));
      int seen = 0;
      for (std::size_t i = lines.size() - plugged.size(); i < lines.size(); ++i) {
        const QJsonObject& line = lines[i];
        if (line["slot"].toString() != slot) continue;
        ++seen;
        const bool ok = line["result"].toString() == QStringLiteral("ok");
        const bool lost = line["reason"].toString() == QStringLiteral("line lost");
        if (plug.pulledMidSession ? (ok || !lost) : !ok) {
          std::fprintf(stderr, "round %d %s: %s\n", round, qPrintable(slot),
                       QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
          ++wrong;
        }
      }
      if (seen != 1) {
        std::fprintf(stderr, "round %d %s: %d lines\n", round, qPrintable(slot), seen);
        ++wrong;
      }
    }
    // The figures once the station has let go of this round's lines.
    if (round == 0) {
      WaitFor([&] { return !HoldsATerminal(station.Pid()); });
      first = Measure(station.Pid());
    }
  }
  // The last pulls reach the station, and what it holds open only while a record goes in (the
  // history's journal) is closed again; a descriptor leaked stays, and the wait runs out.
  WaitFor([&] {
    return !HoldsATerminal(station.Pid()) &&
           Measure(station.Pid()).descriptors <= first.descriptors;
  });
  const Figures last = Measure(station.Pid());
  const std::size_t lineCount = station.Reports().size();
  const int status = station.Finish();

  std::printf(
      "udev soak: %zu plugs over %d sockets (%zu pulled mid-session) in %.1f s: "
      "%zu report lines, %d wrong, station's exit status %d\n",
      plugs, sockets, pulledMidSession, took.elapsed() / 1000.0, lineCount, wrong, status);
  std::printf("station: descriptors %d -> %d, resident %ld -> %ld kB\n", first.descriptors,
              last.descriptors, first.residentKb, last.residentKb);
  // AddressSanitizer holds freed memory in quarantine (up to 256 MB), so resident memory says
  // nothing about leaks there; LeakSanitizer checks the station at its exit instead.
#if defined(__SANITIZE_ADDRESS__)
  constexpr long MEMORY_SLACK_KB = 256 * 1024;
#else
  constexpr long MEMORY_SLACK_KB = 4096;
#endif
  const bool flat = last.descriptors <= first.descriptors &&
                    last.residentKb <= first.residentKb + MEMORY_SLACK_KB;
  // Pulled trackers fail: the station ends with 1 when any plug of the run was one.
  const int expectedStatus = pulledMidSession > 0 ? 1 : 0;
  return wrong == 0 && lineCount == plugs && flat && status == expectedStatus ? 0 : 1;
}
