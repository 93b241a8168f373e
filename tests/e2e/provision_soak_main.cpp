// Provisioning soak: rounds of eight trackers at once through the real front end (FleetRun, the
// Qt serial ports, one event loop) against tracker-sim programs that draw a fault for each reply
// from a seed. Every tracker must get exactly one report line; every frame the tool wrote (its
// trace) must have reached the tracker, in order; each step's tries in the report must be the
// frames written for it; a step may end only on a reply that counts (not one a silence, a bad
// checksum or a wrong echo spoiled), and a step's frame may go out the k-th time again only k
// RETRANSMIT_INTERVALs after its first, while no reply that counts has been read. How many tries
// a step took depends on the faults and on timing (a delayed reply on a busy machine comes after
// the retransmission); these rules do not. Descriptors must stay flat from round to round.
// Prints its figures; exits non-zero on any fault of the tool.
//
//   corvel_provision_soak [--rounds R] [--ports N] [--seed S] [--fault-rate P] [--profile FILE]

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "exchange/exchange_timing.h"
#include "profile/profile_file.h"
#include "profile/profile_steps.h"
#include "provision/fleet_run.h"
#include "session/progress_text.h"
#include "tests/support/frame_runs.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

struct Options {
  int rounds = 125;
  int ports = 8;
  int seed = 1;
  int faultRate = 30;
  std::string profile = CORVEL_EXAMPLE_PROFILE;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--rounds") o.rounds = std::stoi(value);
    if (key == "--ports") o.ports = std::stoi(value);
    if (key == "--seed") o.seed = std::stoi(value);
    if (key == "--fault-rate") o.faultRate = std::stoi(value);
    if (key == "--profile") o.profile = value;
  }
  return o;
}

// A line of a port's trace: "   0.412 -> AA 55 02 D2 01 D5", or "<- ..." for what was read.
struct TraceEntry {
  std::chrono::milliseconds at{};
  bool written = false;
  std::string frame;  // hex
  bool dropped = false;
};

std::vector<TraceEntry> ReadTrace(const QString& path) {
  std::vector<TraceEntry> entries;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const std::string line = raw.trimmed().toStdString();
    const auto arrow =
        line.find(" -> ") != std::string::npos ? line.find(" -> ") : line.find(" <- ");
    const auto dot = line.find('.');
    if (arrow == std::string::npos || dot == std::string::npos || dot > arrow) continue;
    TraceEntry entry;
    entry.at = std::chrono::milliseconds(std::stoll(line.substr(0, dot)) * 1000 +
                                         std::stoll(line.substr(dot + 1, arrow - dot - 1)));
    entry.written = line.compare(arrow, 4, " -> ") == 0;
    entry.frame = line.substr(arrow + 4);
    const std::string droppedMark = " (dropped)";
    if (entry.frame.size() > droppedMark.size() &&
        entry.frame.compare(entry.frame.size() - droppedMark.size(), droppedMark.size(),
                            droppedMark) == 0) {
      entry.dropped = true;
      entry.frame.erase(entry.frame.size() - droppedMark.size());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A reply in tracker-sim's lines ("<- 55 AA 01 D2 D3 [split]") that can end a step: a silence,
// a bad checksum or a wrong echo keeps it from counting.
bool Counts(const std::string& simLine) {
  return simLine.find("[silence]") == std::string::npos &&
         simLine.find("[bad-checksum]") == std::string::npos &&
         simLine.find("[wrong-echo]") == std::string::npos;
}

// The emulator's lines, a command and the reply it drew after it, by run of the same command:
// each run's replies that count, as hex (noise, if any, in front of the frame).
std::vector<std::vector<std::string>> RepliesThatCount(const std::vector<std::string>& simLines) {
  std::vector<std::vector<std::string>> byRun;
  std::string previous;
  for (const std::string& line : simLines) {
    if (line.rfind("-> ", 0) == 0) {
      if (byRun.empty() || line.substr(3) != previous) byRun.emplace_back();
      previous = line.substr(3);
    } else if (line.rfind("<- ", 0) == 0 && !byRun.empty() && Counts(line)) {
      const auto fault = line.find(" [");
      byRun.back().push_back(line.substr(3, fault == std::string::npos ? fault : fault - 3));
    }
  }
  return byRun;
}

bool EndsWithFrame(const std::string& reply, const std::string& frame) {
  return reply == frame || (reply.size() > frame.size() &&
                            reply.compare(reply.size() - frame.size(), frame.size(), frame) == 0 &&
                            reply[reply.size() - frame.size() - 1] == ' ');
}

// Whether the emulator's record has caught up with the trace: every frame written has arrived and
// drawn its reply's record.
bool Settled(const std::vector<std::string>& simLines, std::size_t written) {
  std::size_t commands = 0, replies = 0;
  for (const std::string& line : simLines) {
    commands += line.rfind("-> ", 0) == 0 ? 1 : 0;
    replies += line.rfind("<- ", 0) == 0 ? 1 : 0;
  }
  return commands >= written && replies >= commands;
}

// What is wrong with one tracker's run, from its trace, its report line and the emulator's lines;
// empty when nothing is.
std::string Judge(const std::vector<TraceEntry>& trace, const QJsonObject& tracker,
                  const std::vector<std::string>& simLines) {
  std::vector<std::string> written;
  for (const TraceEntry& entry : trace) {
    if (entry.written) written.push_back(entry.frame);
  }
  const auto runs = CollapseRepeats(written);
  if (runs != CollapseRepeats(FramesReceived(simLines))) {
    return "the frames written are not the frames the tracker received";
  }
  std::vector<std::size_t> counts;
  for (const FrameRun& run : runs) counts.push_back(run.count);
  std::vector<std::size_t> tries;
  for (const auto& step : tracker["steps"].toArray()) {
    tries.push_back(static_cast<std::size_t>(step.toObject()["tries"].toInt()));
  }
  if (tries != counts) return "the reported tries are not the frames written for each step";

  const auto replies = RepliesThatCount(simLines);
  const bool ok = tracker["result"].toString() == QStringLiteral("ok");
  std::size_t run = 0;
  std::size_t inRun = 0;
  std::chrono::milliseconds firstAt{};
  bool answered = false;  // a reply that counts has been read in this run
  for (const TraceEntry& entry : trace) {
    if (entry.written) {
      if (inRun == runs[run].count) {
        // The next step's frame: the step before must have ended on a reply that counts.
        if (!answered) return "step " + std::to_string(run) + " ended on no reply that counts";
        ++run;
        inRun = 0;
        answered = false;
      }
      if (inRun == 0) {
        firstAt = entry.at;
      } else if (answered) {
        return "step " + std::to_string(run) + " was written again after its reply was read";
      } else if (entry.at - firstAt < RETRANSMIT_INTERVAL * inRun) {
        return "step " + std::to_string(run) + " was written again too early";
      }
      ++inRun;
    } else if (!entry.dropped && run < replies.size()) {
      for (const std::string& reply : replies[run]) {
        answered = answered || EndsWithFrame(reply, entry.frame);
      }
    }
  }
  if (ok && !runs.empty() && !answered) return "its last step ended on no reply that counts";
  return {};
}

std::vector<int> ReportedTries(const QJsonObject& tracker) {
  std::vector<int> tries;
  for (const auto& step : tracker["steps"].toArray())
    tries.push_back(step.toObject()["tries"].toInt());
  return tries;
}

int Soak(const Options& o) {
  const ProfileResult profile = ReadProfile(QString::fromStdString(o.profile));
  if (!profile.Ok()) {
    std::fprintf(stderr, "soak: %s\n", profile.errors.front().c_str());
    return 2;
  }
  const std::vector<ProfileStep> plan = *StepsFor(profile.profile);

  QTemporaryDir traceDir;
  std::vector<std::unique_ptr<TrackerSimProcess>> sims;
  for (int i = 0; i < o.ports; ++i) {
    sims.push_back(std::make_unique<TrackerSimProcess>(
        std::vector<std::string>{"--random-faults", std::to_string(o.seed + i), "--fault-rate",
                                 std::to_string(o.faultRate)}));
    if (!sims.back()->Started()) {
      std::fprintf(stderr, "soak: tracker-sim %d did not start\n", i);
      return 2;
    }
  }

  int sessions = 0, configured = 0, wrong = 0, missing = 0, retries = 0;
  int fdsFirst = 0, fdsLast = 0;
  long rssFirst = 0, rssLast = 0;
  for (int round = 0; round < o.rounds; ++round) {
    FleetPlan fleet;
    for (const auto& sim : sims) {
      sim->ClearLines();
      fleet.ports.push_back(sim->PortPath());
    }
    fleet.steps = plan;
    fleet.quiet = true;
    fleet.traceDir = traceDir.path();

    QBuffer report;
    report.open(QIODevice::WriteOnly);
    {
      FleetRun run(std::move(fleet), report);
      QEventLoop loop;
      std::string error;
      if (!run.PrepareTraces(error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 2;
      }
      run.Start([&loop](int) { loop.quit(); });
      loop.exec();
    }
    std::vector<std::vector<TraceEntry>> traces;
    for (const auto& sim : sims) {
      traces.push_back(ReadTrace(
          QDir(traceDir.path()).filePath(QString::fromStdString(TraceFileName(sim->PortPath())))));
    }
    // The emulators' lines come through pipes: wait until each holds every frame its trace says
    // was written. The bound only keeps a broken run from hanging.
    const auto ended = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < sims.size(); ++i) {
      std::size_t written = 0;
      for (const TraceEntry& entry : traces[i]) written += entry.written ? 1 : 0;
      while (!Settled(sims[i]->Lines(), written) &&
             std::chrono::steady_clock::now() - ended < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }

    std::map<QString, QJsonObject> byPort;
    int lines = 0;
    for (const QByteArray& line : report.data().split('\n')) {
      if (line.isEmpty()) continue;
      ++lines;
      const QJsonObject tracker = QJsonDocument::fromJson(line).object();
      byPort[tracker["port"].toString()] = tracker;
    }
    if (lines != o.ports || static_cast<int>(byPort.size()) != o.ports) ++missing;

    for (std::size_t i = 0; i < sims.size(); ++i) {
      ++sessions;
      const auto found = byPort.find(QString::fromStdString(sims[i]->PortPath()));
      if (found == byPort.end()) continue;
      const QJsonObject& tracker = found->second;
      const bool ok = tracker["result"].toString() == QStringLiteral("ok");
      if (ok) ++configured;
      for (int t : ReportedTries(tracker)) retries += t - 1;
      const std::string fault = Judge(traces[i], tracker, sims[i]->Lines());
      if (!fault.empty()) {
        ++wrong;
        std::fprintf(stderr, "soak: round %d, %s: %s\n", round, sims[i]->PortPath().c_str(),
                     fault.c_str());
      }
    }
    if (round == 0) {
      fdsFirst = OpenFileDescriptors();
      rssFirst = ResidentKilobytes();
    }
    fdsLast = OpenFileDescriptors();
    rssLast = ResidentKilobytes();
  }

  std::printf(
      "%d sessions (%d rounds of %d), seed %d, %d %% faults: %d configured, "
      "%d retransmissions, %d wrong, %d rounds with a missing or extra report line\n",
      sessions, o.rounds, o.ports, o.seed, o.faultRate, configured, retries, wrong, missing);
  std::printf("descriptors %d -> %d, resident %ld -> %ld kB (after the first round -> the last)\n",
              fdsFirst, fdsLast, rssFirst, rssLast);
  const bool leaked = fdsLast > fdsFirst;
  return wrong == 0 && missing == 0 && !leaked ? 0 : 1;
}

}  // namespace
}  // namespace corvel::testing

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return corvel::testing::Soak(corvel::testing::Parse(argc, argv));
}
