// The program's command line: the one optional PROFILE beside --port, Qt's own options left out.
#include "framework/command_line.h"

#include <gtest/gtest.h>

namespace corvel::testing {
namespace {

// Each row runs through the parser and has all four results compared. In the -platform row both
// words must go: if "offscreen" stayed, it would be the first PROFILE and tracker.ini a refused
// second. After "--" a name that begins with a dash is a PROFILE, not an option.
TEST(CommandLineTest, OneProfileAtMostBesideThePortAndQtsOwnOptions) {
  const struct {
    QStringList arguments;
    CommandLine::Action action;
    // No value means that --port was not given, which differs from an empty name.
    std::optional<std::string> portName;
    std::optional<QString> profilePath;
    std::string refusal;  // empty for a run
  } cases[] = {
      {{}, CommandLine::Action::Run, std::nullopt, std::nullopt, ""},
      {{"tracker.ini"}, CommandLine::Action::Run, std::nullopt, "tracker.ini", ""},
      {{"--port", "/dev/ttyUSB0", "tracker.ini"},
       CommandLine::Action::Run,
       "/dev/ttyUSB0",
       "tracker.ini",
       ""},
      {{"-platform", "offscreen", "tracker.ini"},
       CommandLine::Action::Run,
       std::nullopt,
       "tracker.ini",
       ""},
      {{"--", "-odd name.ini"}, CommandLine::Action::Run, std::nullopt, "-odd name.ini", ""},
      {{"a.ini", "b.ini"},
       CommandLine::Action::Refuse,
       std::nullopt,
       std::nullopt,
       "corvel-config: unexpected argument 'b.ini'; one PROFILE at most\n"
       "Try 'corvel-config --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    // The program's name goes first, as in argv, so the row's own arguments start at index 1.
    const CommandLine line = ParseCommandLine(QStringList{"corvel-config"} + c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.portName, c.portName);
    EXPECT_EQ(line.profilePath, c.profilePath);
    EXPECT_EQ(line.output, c.refusal);
  }
}

}  // namespace
}  // namespace corvel::testing
