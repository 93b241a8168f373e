// corvel-provision's command line:
//
//   corvel-provision [--device-ids FILE] [--report FILE] [--trace DIR] [--quiet] PROFILE PORT...
//   corvel-provision --watch [--watch-dir DIR] [--include-present] [--device-ids FILE]
//                    [--report FILE] [--trace DIR] [--quiet] PROFILE
//   corvel-provision --check PROFILE [--device-ids FILE]
//   corvel-provision --list-ports
//   corvel-provision --help | --version
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace corvel {

struct ProvisionCommandLine {
  enum class Action { Run, Watch, Check, ListPorts, Help, Version, Refuse };
  Action action = Action::Refuse;
  QString profile;
  std::vector<std::string> ports;  // as given
  QString deviceIds;               // empty: none
  QString report;                  // empty: standard output
  QString traceDir;                // empty: no traces
  bool quiet = false;
  QString watchDir;             // --watch: empty for the system's USB serial adapters
  bool includePresent = false;  // --watch: trackers plugged before the start too
  std::string output;           // help or version text; the reason for a refusal
};

// Reads the arguments (the program's name first).
ProvisionCommandLine ParseProvisionCommandLine(const QStringList& arguments);

}  // namespace corvel
