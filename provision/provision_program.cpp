/*
 * Turns the parsed command line into one action and its exit status. Standard replies, the port
 * list, socket learning and the profile check finish without loading labels. Watch and Run share a
 * path: load the input, open the labels, then hand both to the runner. A failure in either
 * preparation step ends with EXIT_USAGE before the runner is called.
 */
#include "provision/provision_program.h"

#include <QCoreApplication>
#include <cstdio>

#include "command_line/standard_options.h"
#include "label/label_module.h"
#include "profile/profile_steps.h"
#include "provision/fleet_program.h"
#include "provision/history_runs.h"
#include "provision/learn_sockets_run.h"
#include "provision/port_list_text.h"
#include "provision/provision_command_line.h"
#include "provision/watch_run.h"
#include "serial/event_serial_port.h"

namespace corvel {

namespace {

// Opened before any port or history, so that a size the label does not fit is a usage error.
bool OpenLabelsOf(const ProvisionCommandLine& line, std::unique_ptr<TrackerLabels>& labels) {
  // Without labels this succeeds and leaves the pointer null, which the runners take as no labels.
  // False therefore means that opening was tried and failed.
  if (!line.labels.Enabled()) return true;
  std::string error;
  labels = OpenLabels(line.labels, error);
  if (labels) return true;
  std::fprintf(stderr, "corvel-provision: %s\n", error.c_str());
  return false;
}

}  // namespace

int RunProvisionProgram(int argc, char** argv) {
  // Qt Core alone unless the line asks for labels, whose page needs Qt Gui.
  const std::unique_ptr<QCoreApplication> application = CommandLineApplication(argc, argv);
  // The arguments are read back from QCoreApplication, so the application object must already
  // exist.
  const ProvisionCommandLine line = ParseProvisionCommandLine(QCoreApplication::arguments());
  switch (line.action) {
    case ProvisionCommandLine::Action::Help:
    case ProvisionCommandLine::Action::Version:
    case ProvisionCommandLine::Action::Refuse:
      // The result is dereferenced without a test, so these three actions must be ones that
      // AnswerStandardReply has an answer for.
      return *AnswerStandardReply(line);
    case ProvisionCommandLine::Action::ListPorts: {
      SystemPortLister lister;
      for (const SystemPort& port : lister.List()) {
        std::printf("%s\n", PortListLine(port).c_str());
      }
      return 0;
    }
    case ProvisionCommandLine::Action::LearnSockets:
      return LearnSockets(line);
    case ProvisionCommandLine::Action::Check: {
      const auto loaded = LoadInput(line);
      if (!loaded) return EXIT_USAGE;
      const auto steps = StepsFor(loaded->profile);
      std::string names;
      for (const ProfileStep& step : steps ? *steps : std::vector<ProfileStep>{}) {
        names += (names.empty() ? "" : ", ") + std::string(step.name);
      }
      // The device ID goes in front of the profile's steps. With 3 entries in ids.csv and the step
      // names "a, b", the text becomes "device_id (3 in ids.csv), a, b".
      if (loaded->deviceIds) {
        names = "device_id (" + std::to_string(loaded->deviceIds->size()) + " in " +
                line.deviceIds.toStdString() + ")" + (names.empty() ? "" : ", ") + names;
      }
      std::printf("%s: ok: read_info, %s\n", qPrintable(line.profile), names.c_str());
      return 0;
    }
    case ProvisionCommandLine::Action::Watch:
    case ProvisionCommandLine::Action::Run: {
      const auto loaded = LoadInput(line);
      if (!loaded) return EXIT_USAGE;
      // Made before the run and gone after it, before the application.
      std::unique_ptr<TrackerLabels> labels;
      // The labels are declared after the loaded input and owned here. The runners only borrow the
      // raw pointer, so they must be finished with it when they return.
      if (!OpenLabelsOf(line, labels)) return EXIT_USAGE;
      if (line.action == ProvisionCommandLine::Action::Watch) {
        return Watch(line, *loaded, labels.get());
      }
      return RunRecorded(line, *loaded, labels.get());
    }
  }
  // Each case above returns, so only an action value outside the listed ones gets here.
  return EXIT_USAGE;
}

}  // namespace corvel
