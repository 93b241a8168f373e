// The corvel-config program: its command line, the application object and the window's modal
// run. main() is one call to RunConfigProgram; a measuring build may look at the window before
// it runs.
//
//   corvel-config [--port NAME] [PROFILE]
//
// The command line is read before the window system is touched, so --help, --version and a
// mistyped option work without a display. Qt's own options (-platform, -style, ...) are left for
// the application object.
#pragma once

#include <functional>

namespace corvel {

class ConfigWindow;

// Called with the window before it is initialised and run.
using BeforeRunHook = std::function<void(ConfigWindow&)>;

// Exit status: 0 after the window ends (or after --help / --version), 2 for a command line the
// program does not understand.
int RunConfigProgram(int argc, char** argv, const BeforeRunHook& beforeRun = {});

}  // namespace corvel
