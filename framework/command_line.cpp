/*
 * Turns the argument list into a CommandLine that says whether to run, and with which port and
 * profile. The parser is first given its options, then the filtered arguments are parsed, and only
 * then are values read from it. Help, version and refusals leave early through EndedWith; reaching
 * the end means Action::Run, the struct's default.
 */
#include "framework/command_line.h"

#include <QCommandLineParser>

#include "command_line/program_arguments.h"
#include "command_line/standard_options.h"
#include "profile/settings_groups.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-config";

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Configures a GPS tracker on a serial port, group by group. A settings file "
                     "holds one [tracker] section with the keys %1.")
          .arg(QString::fromLatin1(ProfileKeyList())));
  StandardOptions standard(PROGRAM, parser);
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Puts NAME into the port box (COMn, or a device "
                                               "such as /dev/ttyUSB0)."),
                                QStringLiteral("NAME"));
  parser.addOption(port);
  parser.addPositionalArgument(QStringLiteral("PROFILE"),
                               QStringLiteral("A settings file (a corvel-provision profile) to "
                                              "load at start, as \"Load Settings...\" does."),
                               QStringLiteral("[PROFILE]"));

  // Parsing comes after --port is registered, since the parser rejects options it has not been
  // told of. A reply here means the run ends before it starts.
  if (auto reply = standard.Parse(WithoutQtOptions(arguments))) {
    return EndedWith<CommandLine>(std::move(*reply));
  }
  const QStringList positional = parser.positionalArguments();
  // With "a.ini b.ini" the refusal names b.ini, the first argument too many.
  if (positional.size() > 1) {
    return EndedWith<CommandLine>(standard.Refusal(
        QStringLiteral("unexpected argument '%1'; one PROFILE at most").arg(positional[1])));
  }
  CommandLine result;
  // Without --port the name stays empty as an optional, which callers can tell from a given one.
  if (parser.isSet(port)) result.portName = parser.value(port).toLocal8Bit().toStdString();
  // The path is only passed on; the file is not opened here.
  if (!positional.isEmpty()) result.profilePath = positional.first();
  return result;
}

}  // namespace corvel
