// corvel-station's command line, read before the window system is touched, so --help, --version
// and a mistyped option work without a display:
//
//   corvel-station [--watch-dir DIR | --sockets FILE] [--include-present]
//                  [--device-ids FILE | --same-device-id]
//                  [--history DB | --no-history] [--history-key FILE] [--station NAME]
//                  [--skip-done] [--label-printer NAME | --label-dir DIR] [--label-size WxH]
//                  [PROFILE]
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "label/label_choice.h"
#include "history/history_choice.h"

namespace corvel {

struct StationCommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::optional<QString> profile;  // none: the window asks for one
  QString watchDir;                // empty: the system's USB serial adapters
  QString sockets;                 // the sockets' labels; empty: none (yet)
  bool includePresent = false;
  QString deviceIds;          // empty: none
  bool sameDeviceId = false;  // a profile's device_id for every tracker, as meant
  HistoryChoice history;
  // The labels' options, when any was given: the labels of this run, and the first value of
  // Options > Labels...; none: those remembered from the last run.
  std::optional<LabelChoice> labels;
  std::string output;  // help or version text; the reason for a refusal
};

// Reads the arguments (the program's name first); Qt's own options are left for the
// application object.
StationCommandLine ParseStationCommandLine(const QStringList& arguments);

}  // namespace corvel
