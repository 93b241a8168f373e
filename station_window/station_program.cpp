#include "station_window/station_program.h"

#include <QApplication>
#include <cstdio>

#include "command_line/program_arguments.h"
#include "command_line/standard_options.h"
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
  StationApp app(std::move(line), std::move(sockets));
  if (beforeRun) beforeRun(app.Window());
  app.Start();
  const int status = QApplication::exec();
  app.Finish();
  return status;
}

}  // namespace corvel
