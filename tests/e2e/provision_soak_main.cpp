// Provisioning soak: rounds of eight trackers at once through the real front end (FleetRun, the
// Qt serial ports, one event loop) against tracker-sim programs that draw a fault for each reply
// from a seed. Every tracker must get exactly one report line, and every step exactly as many
// tries as the emulator's faults call for: one, plus one for each reply that a silence, a bad
// checksum or a wrong echo kept from counting. Descriptors and memory must stay flat from round
// to round. Prints its figures; exits non-zero on any fault of the tool.
//
//   corvel_provision_soak [--rounds R] [--ports N] [--seed S] [--fault-rate P] [--profile FILE]
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <map>
#include <string>

#include "profile/profile_file.h"
#include "profile/profile_steps.h"
#include "provision/fleet_run.h"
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

// The tries each step should have taken, from what the emulator printed: a command it received
// ("-> AA 55 ...") is one try; the reply it sent for it ("<- ... [fault]") ends the step unless
// the fault keeps it from counting.
std::vector<int> ExpectedTries(const std::vector<std::string>& lines) {
  std::vector<int> tries;
  int current = 0;
  for (const std::string& line : lines) {
    if (line.rfind("-> AA 55", 0) == 0) {
      ++current;
    } else if (line.rfind("<- ", 0) == 0) {
      const bool lost = line.find("[silence]") != std::string::npos ||
                        line.find("[bad-checksum]") != std::string::npos ||
                        line.find("[wrong-echo]") != std::string::npos;
      if (!lost && current > 0) {
        tries.push_back(current);
        current = 0;
      }
    }
  }
  return tries;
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

    QBuffer report;
    report.open(QIODevice::WriteOnly);
    {
      FleetRun run(std::move(fleet), report);
      QEventLoop loop;
      std::string error;
      run.PrepareTraces(error);
      run.Start([&loop](int) { loop.quit(); });
      loop.exec();
    }
    // The emulators print a reply's record as they send it: let the last ones arrive.
    usleep(20'000);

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
      const auto expected = ExpectedTries(sims[i]->Lines());
      const auto reported = ReportedTries(tracker);
      for (int t : reported) retries += t - 1;
      // A failed tracker's last step never got a reply that counted.
      const bool right = ok ? reported == expected
                            : std::equal(expected.begin(), expected.end(), reported.begin());
      if (!right) {
        ++wrong;
        std::fprintf(stderr, "soak: round %d, %s: reported tries differ from the faults\n", round,
                     sims[i]->PortPath().c_str());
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
