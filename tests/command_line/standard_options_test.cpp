// The standard options as each program answers them: help and version before the program's own
// rules, every refusal in the same two lines, and what the Windows build leaves out in one. The
// programs' own tests try their own options; these try what all of them must say alike.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <functional>
#include <string>

#include "corvel/build_settings.h"
#include "framework/command_line.h"
#include "history_tool/history_command_line.h"
#include "provision/provision_command_line.h"
#include "station_window/station_command_line.h"

namespace corvel::testing {
namespace {

// What a program's command line ended in, whichever program's struct it came in.
struct Outcome {
  enum class Kind { Help, Version, Refuse, Runs };
  Kind kind;
  std::string output;
};

template <typename Line>
Outcome OutcomeOf(const Line& line) {
  using Action = typename Line::Action;
  const Outcome::Kind kind = line.action == Action::Help      ? Outcome::Kind::Help
                             : line.action == Action::Version ? Outcome::Kind::Version
                             : line.action == Action::Refuse  ? Outcome::Kind::Refuse
                                                              : Outcome::Kind::Runs;
  return {kind, line.output};
}

struct Program {
  std::string name;
  std::function<Outcome(const QStringList&)> parse;
  QStringList refusedByItsOwnRules;
  std::string reason;  // why
};

const Program PROGRAMS[] = {
    {"corvel-config",
     [](const QStringList& a) { return OutcomeOf(ParseCommandLine(a)); },
     {"a.ini", "b.ini"},
     "unexpected argument 'b.ini'; one PROFILE at most"},
    {"corvel-provision",
     [](const QStringList& a) { return OutcomeOf(ParseProvisionCommandLine(a)); },
     {"--list-ports", "COM1"},
     "--list-ports takes nothing else"},
    {"corvel-history",
     [](const QStringList& a) { return OutcomeOf(ParseHistoryCommandLine(a)); },
     {"--format", "xml"},
     "--format is table, csv, jsonl or html, not 'xml'"},
    {"corvel-station",
     [](const QStringList& a) { return OutcomeOf(ParseStationCommandLine(a)); },
     {"--no-history", "--skip-done"},
     "--no-history records nothing: it takes no --skip-done"},
};

std::string Refusal(const std::string& program, const std::string& reason) {
  return program + ": " + reason + "\nTry '" + program + " --help'.\n";
}

TEST(StandardOptions, HelpAndVersionComeBeforeEachProgramsOwnRules) {
  for (const Program& program : PROGRAMS) {
    const auto parse = [&program](const QStringList& arguments) {
      return program.parse(QStringList{QString::fromStdString(program.name)} + arguments);
    };
    const std::string version = program.name + " " + std::string(build_settings::VERSION) + "\n";
    const struct {
      QStringList arguments;
      Outcome::Kind kind;
    } cases[] = {
        {{"-h"}, Outcome::Kind::Help},
        {{"--version", "--help"}, Outcome::Kind::Help},
        {QStringList{"--help"} + program.refusedByItsOwnRules, Outcome::Kind::Help},
        {program.refusedByItsOwnRules + QStringList{"-v"}, Outcome::Kind::Version},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(program.name + " " + c.arguments.join(u' ').toStdString());
      const Outcome outcome = parse(c.arguments);
      ASSERT_EQ(outcome.kind, c.kind) << outcome.output;
      if (c.kind == Outcome::Kind::Version) {
        EXPECT_EQ(outcome.output, version);
        continue;
      }
      // Named without an application object, and -h and -v head the options.
      const QString help = QString::fromLocal8Bit(outcome.output);
      EXPECT_TRUE(help.startsWith(QString::fromStdString("Usage: " + program.name + " [options]")))
          << outcome.output;
      const QStringList options =
          help.section(QStringLiteral("Options:\n"), 1).split(u'\n').mid(0, 2);
      ASSERT_EQ(options.size(), 2);
      EXPECT_TRUE(options[0].trimmed().startsWith(QLatin1String("-h, --help ")))
          << options[0].toStdString();
      EXPECT_TRUE(options[1].trimmed().startsWith(QLatin1String("-v, --version ")))
          << options[1].toStdString();
    }
  }
}

TEST(StandardOptions, EveryRefusalNamesTheProgramAndPointsToItsHelp) {
  // An argument's own bytes come back in the refusal as they were given.
  const QString unknown = QString::fromLocal8Bit("--m\xc3\xa9t\xc3\xa9o");
  for (const Program& program : PROGRAMS) {
    const QStringList name{QString::fromStdString(program.name)};
    SCOPED_TRACE(program.name);
    const Outcome own = program.parse(name + program.refusedByItsOwnRules);
    EXPECT_EQ(own.kind, Outcome::Kind::Refuse);
    EXPECT_EQ(own.output, Refusal(program.name, program.reason));
    // The parser's own refusals come first, even beside --help.
    const Outcome typo = program.parse(name + QStringList{"--help", unknown});
    EXPECT_EQ(typo.kind, Outcome::Kind::Refuse);
    EXPECT_EQ(typo.output, Refusal(program.name, "Unknown option 'm\xc3\xa9t\xc3\xa9o'."));
  }
}

// A watched folder needs inotify: the Windows build refuses it in one line (no pointer to the
// help, which would not mend it); elsewhere the line goes on.
TEST(StandardOptions, AWatchedFolderIsRefusedInOneLineWhereTheBuildHasNone) {
  const std::string reason =
      ": --watch-dir is not available in the Windows build: trackers are seen as their USB serial "
      "adapters appear\n";
  const struct {
    std::string program;
    Outcome outcome;
  } cases[] = {
      {"corvel-provision", OutcomeOf(ParseProvisionCommandLine(
                               {"corvel-provision", "--watch", "--watch-dir", "slots", "p.ini"}))},
      {"corvel-station",
       OutcomeOf(ParseStationCommandLine({"corvel-station", "--watch-dir", "slots", "p.ini"}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
#ifdef Q_OS_WIN
    EXPECT_EQ(c.outcome.kind, Outcome::Kind::Refuse);
    EXPECT_EQ(c.outcome.output, c.program + reason);
#else
    EXPECT_EQ(c.outcome.kind, Outcome::Kind::Runs) << c.outcome.output;
#endif
  }
}

// A DB string that can never be used is refused before the window opens, as corvel-provision
// refuses it before any port: a password in it among them, never shown.
TEST(StandardOptions, TheStationRefusesADbStringItCouldNeverUse) {
  const struct {
    QStringList arguments;
    const char* reasonStart;
  } cases[] = {
      {{"--history", "postgresql://ops:s3cret@db.example/corvel"},
       "the history's DB string holds a password: it never goes on the command line."},
      {{"--history", "postgresql://db.example/corvel?password=s3cret"},
       "the history's DB string holds a password: it never goes on the command line."},
      {{"--history", "mysql://db.example/corvel"}, "the DB string mysql://db.example/corvel is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const Outcome outcome =
        OutcomeOf(ParseStationCommandLine(QStringList{"corvel-station"} + c.arguments + QStringList{"p.ini"}));
    EXPECT_EQ(outcome.kind, Outcome::Kind::Refuse);
    EXPECT_EQ(outcome.output.rfind(std::string("corvel-station: ") + c.reasonStart, 0), 0u)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("s3cret"), std::string::npos);
  }
  EXPECT_EQ(OutcomeOf(ParseStationCommandLine(
                {"corvel-station", "--history", "postgresql://bench@db.example/corvel", "p.ini"}))
                .kind,
            Outcome::Kind::Runs);
}

// The labels' options go on in every mode, on every platform (Windows prints on its own printers).
TEST(StandardOptions, LabelsAreTakenInEveryMode) {
  const struct {
    std::string program;
    Outcome outcome;
  } cases[] = {
      {"corvel-provision",
       OutcomeOf(ParseProvisionCommandLine(
           {"corvel-provision", "--label-printer", "labels", "p.ini", "COM3"}))},
      {"corvel-provision",
       OutcomeOf(ParseProvisionCommandLine({"corvel-provision", "--watch", "--label-dir", "labels",
                                            "--label-size", "62x29", "p.ini"}))},
      {"corvel-station",
       OutcomeOf(ParseStationCommandLine({"corvel-station", "--label-dir", "labels", "p.ini"}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(c.outcome.kind, Outcome::Kind::Runs) << c.outcome.output;
  }
}

}  // namespace
}  // namespace corvel::testing
