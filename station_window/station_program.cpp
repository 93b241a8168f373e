#include "station_window/station_program.h"

#include <QApplication>
#include <cstdio>

#include "command_line/program_arguments.h"
#include "command_line/standard_options.h"
#include "label/label_module.h"
#include "station/socket_names_file.h"
#include "station_window/station_app.h"
#include "station_window/station_command_line.h"
#include "station_window/station_icon.h"

namespace corvel {
int RunStationProgram(int argc, char** argv, const std::function<void(StationWindow&)>& beforeRun) {
  StationCommandLine line = ParseStationCommandLine(ArgumentsOf(argc, argv));
  if (const auto status = AnswerStandardReply(line)) return *status;
  // A file of labels that is refused is said before any window opens, as a usage error.
  SocketNames sockets;
  if (!line.sockets.isEmpty()) {
    SocketNamesFile file = ReadSocketNamesFile(line.sockets);
    if (!file.read.Ok()) {
      std::fprintf(stderr, "%s\n", file.read.error.c_str());
      return REFUSED_LINE_STATUS;
    }
    sockets = std::move(file.read.names);
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvel-station"));
  QApplication::setDesktopFileName(QStringLiteral("corvel-station"));
  QApplication::setWindowIcon(StationIcon());
  // Labels the command line asks for are opened before any window: a size the label does not fit
  // is a usage error.
  std::unique_ptr<TrackerLabels> labels;
  if (line.labels && line.labels->Enabled()) {
    std::string error;
    labels = OpenLabels(*line.labels, error);
    if (!labels) {
      std::fprintf(stderr, "corvel-station: %s\n", error.c_str());
      return REFUSED_LINE_STATUS;
    }
  }
  StationApp app(std::move(line), std::move(sockets), std::move(labels));
  if (beforeRun) beforeRun(app.Window());
  app.Start();
  const int status = QApplication::exec();
  app.Finish();
  return status;
}

}  // namespace corvel
