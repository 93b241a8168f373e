/*
 * Turns the program's arguments into a StationCommandLine, or into one that carries a reply such
 * as help or a refusal. The options are declared first and parsed together with the shared
 * standard, history and label options; then combinations and values are checked, and the first
 * problem found ends the reading. A caller must therefore deal with the reply before using the
 * other fields.
 */
#include "station_window/station_command_line.h"

#include <QCommandLineParser>

#include "command_line/program_arguments.h"
#include "command_line/standard_options.h"
#include "history/history_place.h"
#include "station/watched_folder_support.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-station";

}  // namespace

StationCommandLine ParseStationCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The provisioning station's window: every tracker plugged in is configured from PROFILE at "
      "once, one tile per slot, with the shift's counts and a log of every session. Every session "
      "is recorded in the provisioning history unless --no-history is given."));
  StandardOptions standard(PROGRAM, parser);
  const QCommandLineOption watchDir(
      QStringLiteral("watch-dir"),
      QStringLiteral("Takes every entry that appears in DIR (a device node or a link to one) as a "
                     "tracker plugged in, named by the entry. Without it: the system's USB serial "
                     "adapters, named by their socket."),
      QStringLiteral("DIR"));
  const QCommandLineOption sockets(
      QStringLiteral("sockets"),
      QStringLiteral("Names the hub's sockets by FILE's LABEL = PLACE lines under [sockets] (as "
                     "corvel-provision --sockets); Station > Name the sockets... adds to it. Not "
                     "with --watch-dir."),
      QStringLiteral("FILE"));
  const QCommandLineOption includePresent(
      QStringLiteral("include-present"),
      QStringLiteral("Configures the trackers already plugged in at start too."));
  const QCommandLineOption deviceIds(
      QStringLiteral("device-ids"),
      QStringLiteral("Takes each tracker's device ID from FILE by its IMEI (as corvel-provision)."),
      QStringLiteral("FILE"));
  const QCommandLineOption sameDeviceId(
      QStringLiteral("same-device-id"),
      QStringLiteral("Gives a profile's device_id to every tracker: they are then one device to "
                     "the tracking server. Without it such a profile is refused."));
  const HistoryChoiceOptions historyOptions;
  const LabelChoiceOptions labelOptions;
  for (const QCommandLineOption& option :
       {watchDir, sockets, includePresent, deviceIds, sameDeviceId}) {
    parser.addOption(option);
  }
  historyOptions.AddTo(parser);
  labelOptions.AddTo(parser);
  parser.addPositionalArgument(
      QStringLiteral("PROFILE"),
      QStringLiteral("The profile every tracker is given. Without it the window asks for one."),
      QStringLiteral("[PROFILE]"));

  // What follows asks the parser which options were set, so it must come after this parse. A
  // standard reply ends the reading here, before the options are checked against each other.
  if (auto reply = standard.Parse(WithoutQtOptions(arguments))) {
    return EndedWith<StationCommandLine>(std::move(*reply));
  }
  // The option is declared in every build, so a build that cannot watch folders still recognises
  // it and answers with the reason.
  if (!WATCHED_FOLDER_IN_THIS_BUILD && parser.isSet(watchDir)) {
    return EndedWith<StationCommandLine>(
        standard.Unavailable(QLatin1String(WATCHED_FOLDER_UNAVAILABLE)));
  }
  const auto refuse = [&standard](const QString& reason) {
    return EndedWith<StationCommandLine>(standard.Refusal(reason));
  };
  const QStringList positional = parser.positionalArguments();
  // The refusal quotes the second argument: for a.ini b.ini c.ini it names b.ini.
  if (positional.size() > 1) {
    return refuse(
        QStringLiteral("unexpected argument '%1'; one PROFILE at most").arg(positional[1]));
  }
  if (parser.isSet(sockets) && parser.isSet(watchDir)) {
    return refuse(QStringLiteral(
        "--sockets names the sockets of the USB serial adapters; --watch-dir's entries are named "
        "already"));
  }
  // An empty FILE, as in --sockets=, would otherwise pass for no --sockets at all, because an
  // empty line.sockets means none.
  if (parser.isSet(sockets) && parser.value(sockets).isEmpty()) {
    return refuse(QStringLiteral("--sockets needs a FILE"));
  }
  StationCommandLine line;
  if (const auto refusal = historyOptions.Read(parser, line.history)) return refuse(*refusal);
  // Said at once rather than when a profile is chosen: the window could never record there
  // (a password in the DB string included, which is never shown).
  if (!line.history.db.isEmpty()) {
    std::string error;
    // Only the check matters here: the parsed place is dropped and line.history.db goes on as
    // text.
    if (!ParseHistoryPlace(line.history.db, error)) return refuse(QString::fromStdString(error));
  }
  // line.labels stays unset when no label option is given, and StartLabels then turns to the
  // remembered labels. Options that were given but leave labels off still count as a choice.
  if (labelOptions.AnyGiven(parser)) {
    LabelChoice chosen;
    if (const auto refusal = labelOptions.Read(parser, chosen)) return refuse(*refusal);
    line.labels = chosen;
  }
  if (!positional.isEmpty()) line.profile = positional.first();
  // value() gives an empty string for an option that was not given, which is how these text fields
  // say none.
  line.watchDir = parser.value(watchDir);
  line.sockets = parser.value(sockets);
  line.includePresent = parser.isSet(includePresent);
  line.deviceIds = parser.value(deviceIds);
  line.sameDeviceId = parser.isSet(sameDeviceId);
  return line;
}

}  // namespace corvel
