// The station soak: rounds of trackers plugged into 8 slots of a running station
// (corvel-provision --watch --watch-dir) and pulled out again. Each plug is an emulator with
// random faults that is pulled once configured, or a silent one pulled mid-session (once it has
// received Read Info's frame, or once more after a retransmission). Checked:
// exactly one report line per plug, with the outcome the emulator called for; the station's
// descriptors and memory flat; one inotify watch (the folder's) whatever came and went.
//
//   corvel_station_soak [--rounds N] [--slots N] [--seed S] [--fault-rate PERCENT]
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/tracker_sim_process.h"

namespace {

using corvel::testing::TrackerSimProcess;

struct Figures {
  int descriptors = 0;
  long residentKb = 0;
  int watches = 0;
};

// Descriptors, resident memory and inotify watches of process `pid`, from /proc.
Figures Measure(qint64 pid) {
  Figures figures;
  const QString proc = QStringLiteral("/proc/%1").arg(pid);
  const QStringList fds = QDir(proc + QStringLiteral("/fd")).entryList(QDir::Files | QDir::System);
  figures.descriptors = static_cast<int>(fds.size());
  for (const QString& fd : fds) {
    QFile info(proc + QStringLiteral("/fdinfo/") + fd);
    if (!info.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : info.readAll().split('\n')) {
      if (line.startsWith("inotify wd:")) ++figures.watches;
    }
  }
  std::ifstream status((proc + QStringLiteral("/status")).toStdString());
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) figures.residentKb = std::stol(line.substr(6));
  }
  return figures;
}

// Whether process `pid` holds a terminal open: a station with no tracker plugged holds none.
bool HoldsATerminal(qint64 pid) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
    if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(QStringLiteral("/dev/pts/"))) return true;
  }
  return false;
}

// Waits, polling, until `done` holds or `limitMs` has passed; whether it holds. The limit only
// keeps a broken run from hanging.
bool WaitFor(const std::function<bool()>& done, qint64 limitMs) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > limitMs) return false;
    QThread::msleep(10);
  }
  return true;
}

// The frames an emulator has received ("-> AA 55 ..." lines).
std::size_t CommandsReceived(const TrackerSimProcess& sim) {
  std::size_t commands = 0;
  for (const std::string& line : sim.Lines()) commands += line.rfind("-> ", 0) == 0 ? 1 : 0;
  return commands;
}

std::vector<QJsonObject> ReadReport(const QString& path) {
  std::vector<QJsonObject> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int rounds = 125;
  int slotCount = 8;
  unsigned seed = 1;
  int faultRate = 30;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QStringLiteral("--rounds")) rounds = args[i + 1].toInt();
    if (args[i] == QStringLiteral("--slots")) slotCount = args[i + 1].toInt();
    if (args[i] == QStringLiteral("--seed")) seed = args[i + 1].toUInt();
    if (args[i] == QStringLiteral("--fault-rate")) faultRate = args[i + 1].toInt();
  }
  std::mt19937 random(seed);

  QTemporaryDir work;
  const QString watched = work.filePath(QStringLiteral("slots"));
  const QString report = work.filePath(QStringLiteral("report.jsonl"));
  QDir().mkpath(watched);
  QProcess station;
  // Its progress goes to a file: the ready line is waited for there, and the report says the rest.
  const QString progress = work.filePath(QStringLiteral("progress.txt"));
  station.setStandardErrorFile(progress);
  station.start(QStringLiteral(CORVEL_PROVISION_PATH),
                {"--watch", "--watch-dir", watched, "--same-device-id", "--quiet", "--report",
                 report, QStringLiteral(CORVEL_EXAMPLE_PROFILE)});
  if (!station.waitForStarted()) {
    std::fprintf(stderr, "station soak: the station did not start\n");
    return 1;
  }
  // Trackers plugged before it watches would be present at its start, and left alone.
  bool ready = false;
  QElapsedTimer starting;
  starting.start();
  while (!ready && starting.elapsed() < 60'000) {
    if (station.waitForFinished(10)) break;  // it ended instead
    QFile file(progress);
    ready = file.open(QIODevice::ReadOnly) && file.readAll().contains("ready");
  }
  if (!ready) {
    QFile file(progress);
    file.open(QIODevice::ReadOnly);
    std::fprintf(stderr, "station soak: the station never said it was ready:\n%s\n",
                 file.readAll().constData());
    return 1;
  }

  std::size_t plugs = 0;
  std::size_t pulledMidSession = 0;
  int wrong = 0;
  Figures first;
  QElapsedTimer took;
  took.start();
  for (int round = 0; round < rounds; ++round) {
    // Every slot gets a tracker: most are configured, some go silent and are pulled mid-session.
    std::vector<std::unique_ptr<TrackerSimProcess>> sims;
    std::vector<bool> pulled;
    std::vector<std::size_t> pullAfter;  // frames received before the pull; 0: not pulled
    for (int slot = 0; slot < slotCount; ++slot) {
      const std::string link = QStringLiteral("%1/slot-%2").arg(watched).arg(slot).toStdString();
      std::vector<std::string> simArgs = {"--link", link};
      const bool pull = random() % 4 == 0;
      if (pull) {
        // It prints the frames it receives: the pull waits for them.
        simArgs.insert(simArgs.end(), {"--fault", "silence"});
        pullAfter.push_back(1 + random() % 2);
      } else {
        simArgs.insert(simArgs.end(), {"--quiet", "--random-faults", std::to_string(random()),
                                       "--fault-rate", std::to_string(faultRate)});
        pullAfter.push_back(0);
      }
      sims.push_back(std::make_unique<TrackerSimProcess>(simArgs));
      pulled.push_back(pull);
      ++plugs;
      pulledMidSession += pull ? 1 : 0;
    }
    // One line per plug: wait for this round's, pulling each silent one out mid-session as its
    // frames arrive; then pull every tracker out.
    std::vector<bool> pulledOut(sims.size(), false);
    WaitFor(
        [&] {
          for (std::size_t i = 0; i < sims.size(); ++i) {
            if (pullAfter[i] == 0 || pulledOut[i] || CommandsReceived(*sims[i]) < pullAfter[i]) {
              continue;
            }
            ::kill(sims[i]->Pid(), SIGUSR1);
            pulledOut[i] = true;
          }
          return ReadReport(report).size() >= plugs;
        },
        60'000);
    for (auto& sim : sims) sim->Stop();
    const auto lines = ReadReport(report);
    if (lines.size() != plugs) {
      std::fprintf(stderr, "round %d: %zu report lines for %zu plugs\n", round, lines.size(),
                   plugs);
      ++wrong;
      break;
    }
    for (int slot = 0; slot < slotCount; ++slot) {
      const QString name = QStringLiteral("slot-%1").arg(slot);
      int seen = 0;
      for (std::size_t i = lines.size() - static_cast<std::size_t>(slotCount); i < lines.size();
           ++i) {
        const QJsonObject& line = lines[i];
        if (line["slot"].toString() != name) continue;
        ++seen;
        const bool ok = line["result"].toString() == QStringLiteral("ok");
        const bool lost = line["reason"].toString() == QStringLiteral("line lost");
        if (pulled[static_cast<std::size_t>(slot)] ? (ok || !lost) : !ok) {
          std::fprintf(stderr, "round %d %s: %s\n", round, qPrintable(name),
                       QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
          ++wrong;
        }
      }
      if (seen != 1) {
        std::fprintf(stderr, "round %d %s: %d lines\n", round, qPrintable(name), seen);
        ++wrong;
      }
    }
    // The figures once the station has let go of this round's lines.
    if (round == 0) {
      WaitFor([&] { return !HoldsATerminal(station.processId()); }, 30'000);
      first = Measure(station.processId());
    }
  }
  // The last unplugs reach the station, and what it holds open only while a record goes in (the
  // history's journal) is closed again; a descriptor leaked stays, and the wait runs out.
  WaitFor(
      [&] {
        return !HoldsATerminal(station.processId()) &&
               Measure(station.processId()).descriptors <= first.descriptors;
      },
      30'000);
  const Figures last = Measure(station.processId());
  const std::size_t lineCount = ReadReport(report).size();
  station.terminate();
  station.waitForFinished(30'000);

  std::printf(
      "station soak: %zu plugs over %d slots (%zu pulled mid-session) in %.1f s: "
      "%zu report lines, %d wrong\n",
      plugs, slotCount, pulledMidSession, took.elapsed() / 1000.0, lineCount, wrong);
  std::printf("descriptors %d -> %d, resident %ld -> %ld kB, inotify watches %d -> %d\n",
              first.descriptors, last.descriptors, first.residentKb, last.residentKb, first.watches,
              last.watches);
  // AddressSanitizer holds freed memory in quarantine (up to 256 MB), so resident memory says
  // nothing about leaks there; LeakSanitizer checks the station at its exit instead.
#if defined(__SANITIZE_ADDRESS__)
  constexpr long MEMORY_SLACK_KB = 256 * 1024;
#else
  constexpr long MEMORY_SLACK_KB = 4096;
#endif
  const bool flat = last.descriptors <= first.descriptors && last.watches == 1 &&
                    last.residentKb <= first.residentKb + MEMORY_SLACK_KB;
  return wrong == 0 && lineCount == plugs && flat ? 0 : 1;
}
