// ConfigApp: the program's one window and its model, put together and run modally. The window
// is created, initialised by the model, run, and destroyed; nothing is kept between starts.
// The port box starts on COM1 as the model has it, unless --port names a port or the system has
// exactly one USB serial adapter, which is then selected (once the window is painted: listing
// the ports takes a moment): the COM names reach legacy ports on Linux, almost never the
// tracker. A profile named on the command line is loaded at start; one
// that cannot be read or that the profile rules refuse leaves the window at its defaults, and is
// told once the window is up.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/config_dialog.h"
#include "framework/config_window.h"
#include "serial/port_list.h"

namespace corvel {

struct StartOptions {
  // Put into the port box after initialisation, so a launcher can start the tool ready to open
  // the port it made.
  std::optional<std::string> portName;
  // Loaded into the window after initialisation, as "Load Settings..." does.
  std::optional<QString> profilePath{};
};

class ConfigApp {
 public:
  // `port` and `portLister` must outlive the application.
  ConfigApp(SerialPort& port, PortLister& portLister, std::string appName,
            StartOptions options = {});
  ~ConfigApp();
  ConfigApp(const ConfigApp&) = delete;
  ConfigApp& operator=(const ConfigApp&) = delete;

  // The window initialised and centred, not yet shown (tests show it themselves).
  void Initialise();
  // The system's ports into the port box, and the one USB adapter selected when no --port was
  // given. The run does it right after the window's first paint.
  void ListSystemPorts();
  // Initialise, then the modal run; returns when the window ends.
  int Run();

  ConfigWindow& Window() { return window; }
  ConfigDialog& Model() { return model; }

 private:
  void LoadStartProfile(const QString& path);

  ConfigWindow window;
  ConfigDialog model;
  StartOptions options;
};

}  // namespace corvel
