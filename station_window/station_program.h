// The corvel-station program: its command line (read before the window system is touched, so
// --help, --version and a mistyped option work without a display), the application object and
// the window. A measuring build may look at the window before the event loop runs.
#pragma once

#include <functional>

namespace corvel {

class StationWindow;

// Exit status: 0 after the window closes (or after --help / --version), 2 for a command line the
// program does not understand.
int RunStationProgram(int argc, char** argv,
                      const std::function<void(StationWindow&)>& beforeRun = {});

}  // namespace corvel
