#include "station_window/station_program.h"

#include <QApplication>
#include <cstdio>

#include "framework/command_line.h"
#include "station_window/station_app.h"
#include "station_window/station_command_line.h"
#include "station_window/station_icon.h"

namespace corvel {
int RunStationProgram(int argc, char** argv, const std::function<void(StationWindow&)>& beforeRun) {
  StationCommandLine line = ParseStationCommandLine(ArgumentsOf(argc, argv));
  switch (line.action) {
    case StationCommandLine::Action::Help:
    case StationCommandLine::Action::Version:
      std::fputs(line.output.c_str(), stdout);
      return 0;
    case StationCommandLine::Action::Refuse:
      std::fputs(line.output.c_str(), stderr);
      return 2;
    case StationCommandLine::Action::Run:
      break;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvel-station"));
  QApplication::setDesktopFileName(QStringLiteral("corvel-station"));
  QApplication::setWindowIcon(StationIcon());
  StationApp app(std::move(line));
  if (beforeRun) beforeRun(app.Window());
  app.Start();
  const int status = QApplication::exec();
  app.Finish();
  return status;
}

}  // namespace corvel
