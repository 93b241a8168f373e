#include "station_window/station_command_line.h"

#include <QCommandLineParser>

#include "corvel/build_settings.h"
#include "framework/command_line.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-station";

StationCommandLine Refusal(const QString& reason) {
  StationCommandLine line;
  line.action = StationCommandLine::Action::Refuse;
  line.output = QStringLiteral("%1: %2\nTry '%1 --help'.\n")
                    .arg(QLatin1String(PROGRAM), reason)
                    .toStdString();
  return line;
}

}  // namespace

StationCommandLine ParseStationCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The provisioning station's window: every tracker plugged in is configured from PROFILE at "
      "once, one tile per slot, with the shift's counts and a log of every session. Every session "
      "is recorded in the provisioning history unless --no-history is given."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the program's version and exits."));
  const QCommandLineOption watchDir(
      QStringLiteral("watch-dir"),
      QStringLiteral("Takes every entry that appears in DIR (a device node or a link to one) as a "
                     "tracker plugged in, named by the entry. Without it: the system's USB serial "
                     "adapters, named by their socket."),
      QStringLiteral("DIR"));
  const QCommandLineOption includePresent(
      QStringLiteral("include-present"),
      QStringLiteral("Configures the trackers already plugged in at start too."));
  const QCommandLineOption deviceIds(
      QStringLiteral("device-ids"),
      QStringLiteral("Takes each tracker's device ID from FILE by its IMEI (as corvel-provision)."),
      QStringLiteral("FILE"));
  const HistoryChoiceOptions historyOptions;
  for (const QCommandLineOption& option : {help, version, watchDir, includePresent, deviceIds}) {
    parser.addOption(option);
  }
  historyOptions.AddTo(parser);
  parser.addPositionalArgument(
      QStringLiteral("PROFILE"),
      QStringLiteral("The profile every tracker is given. Without it the window asks for one."),
      QStringLiteral("[PROFILE]"));

  if (!parser.parse(WithoutQtOptions(arguments))) return Refusal(parser.errorText());
  StationCommandLine line;
  if (parser.isSet(help)) {
    line.action = StationCommandLine::Action::Help;
    // Without an application object the parser does not know the program's name.
    line.output = parser.helpText()
                      .replace(QLatin1String("<executable_name>"), QLatin1String(PROGRAM))
                      .toStdString();
    return line;
  }
  if (parser.isSet(version)) {
    line.action = StationCommandLine::Action::Version;
    line.output = std::string(PROGRAM) + " " + std::string(build_settings::VERSION) + "\n";
    return line;
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) {
    return Refusal(
        QStringLiteral("unexpected argument '%1'; one PROFILE at most").arg(positional[1]));
  }
  if (const auto refusal = historyOptions.Read(parser, line.history)) return Refusal(*refusal);
  if (!positional.isEmpty()) line.profile = positional.first();
  line.watchDir = parser.value(watchDir);
  line.includePresent = parser.isSet(includePresent);
  line.deviceIds = parser.value(deviceIds);
  return line;
}

}  // namespace corvel
