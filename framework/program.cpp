/*
 * Answers what the command line alone can settle, then builds the Qt application, the platform's
 * serial port and port lister and the window's application object, and runs it.
 */
#include "framework/program.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "command_line/standard_options.h"
#include "framework/command_line.h"
#include "framework/config_app.h"
#ifdef Q_OS_WIN
#include "serial/win32_port_list.h"
#include "serial/win32_serial_port.h"
#else
#include "serial/qt_port_list.h"
#include "serial/qt_serial_port.h"
#endif

namespace corvel {
int RunConfigProgram(int argc, char** argv, const BeforeRunHook& beforeRun) {
  const CommandLine commandLine = ParseCommandLine(ArgumentsOf(argc, argv));
  // A status here ends the program before QApplication exists.
  if (const auto status = AnswerStandardReply(commandLine)) return *status;

  QApplication application(argc, argv);
  StartOptions options;
  options.portName = commandLine.portName;
  options.profilePath = commandLine.profilePath;
  // Message boxes are captioned with the program file's name without its extension.
  const std::string appName =
      QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();

#ifdef Q_OS_WIN
  Win32SerialPort port;
  Win32PortLister portLister;
#else
  QtSerialPort port;
  QtPortLister portLister;
#endif
  // Declared after the port and the lister, so it is destroyed before them.
  ConfigApp app(port, portLister, appName, std::move(options));
  // An empty hook is skipped, since calling an empty std::function throws.
  if (beforeRun) beforeRun(app.Window());
  app.Run();
  return 0;
}

}  // namespace corvel
