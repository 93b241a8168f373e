// The program's own command line, told apart from the options Qt's application object takes.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "command_line/program_arguments.h"

namespace corvel {

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::optional<std::string> portName;  // --port NAME
  std::optional<QString> profilePath;   // PROFILE, loaded at start
  std::string output;                   // help or version text; the reason for a refusal
};

// Reads the arguments (the program's name first). Needs no application object and no display.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace corvel
