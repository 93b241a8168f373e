// corvel-provision's command line:
//
//   corvel-provision [--device-ids FILE | --same-device-id] [--report FILE] [--trace DIR] [--quiet]
//                    [HISTORY] [LABELS] PROFILE PORT...
//   corvel-provision --watch [--watch-dir DIR | --sockets FILE] [--include-present]
//                    [--device-ids FILE] [--report FILE] [--trace DIR] [--quiet] [HISTORY]
//                    [LABELS] PROFILE
//   corvel-provision --learn-sockets FILE
//     HISTORY: [--history DB | --no-history] [--station NAME] [--history-key FILE] [--skip-done]
//     LABELS: [--label-printer NAME | --label-dir DIR] [--label-size WxH]
//   corvel-provision --check PROFILE [--device-ids FILE]
//   corvel-provision --list-ports
//   corvel-provision --help | --version
// On Windows the history is an SQLite file only (a postgresql:// DB is refused when the history
// is opened), and --watch-dir and the labels' options are refused: the station watches the USB
// serial adapters, and that build makes no labels.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "label/label_choice.h"
#include "history/history_choice.h"

namespace corvel {

struct ProvisionCommandLine {
  enum class Action { Run, Watch, LearnSockets, Check, ListPorts, Help, Version, Refuse };
  Action action = Action::Refuse;
  QString profile;
  std::vector<std::string> ports;  // as given
  QString deviceIds;               // empty: none
  bool sameDeviceId = false;       // the profile's device_id for every tracker, as meant
  QString report;                  // empty: standard output
  QString traceDir;                // empty: no traces
  bool quiet = false;
  QString watchDir;             // --watch: empty for the system's USB serial adapters
  bool includePresent = false;  // --watch: trackers plugged before the start too
  QString sockets;              // --watch: the sockets' labels; --learn-sockets: where they go
  HistoryChoice history;
  LabelChoice labels;  // a run or a station: none unless --label-printer or --label-dir
  std::string output;  // help or version text; the reason for a refusal
};

// Reads the arguments (the program's name first).
ProvisionCommandLine ParseProvisionCommandLine(const QStringList& arguments);

}  // namespace corvel
