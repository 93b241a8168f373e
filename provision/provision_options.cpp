/*
 * Holds the command line's options as constant objects that serve twice: AddTo registers them with
 * a QCommandLineParser, and later queries pass the same objects to isSet, so no option name is
 * spelled a second time. AddTo must run before the parser parses, and StationAsked only means
 * something afterwards. Whether a combination of options is acceptable is not decided here.
 */
#include "provision/provision_options.h"

namespace corvel {

// An option given a third string takes a value, and one without it is a plain flag. So "--check
// p.ini" carries the profile as the option's own value, while in "--watch p.ini" the flag takes
// nothing and p.ini stays a positional argument.
ProvisionOptions::ProvisionOptions()
    : deviceIds(QStringLiteral("device-ids"),
                QStringLiteral("CSV of imei,device_id lines: each tracker gets the device ID of "
                               "the IMEI it reports (the profile then has no device_id)."),
                QStringLiteral("FILE")),
      sameDeviceId(
          QStringLiteral("same-device-id"),
          QStringLiteral("Gives the profile's device_id to every tracker (several PORTs or "
                         "--watch): they are then one device to the tracking server.")),
      report(QStringLiteral("report"),
             QStringLiteral("Writes the report (JSON Lines) to FILE instead of standard output."),
             QStringLiteral("FILE")),
      trace(QStringLiteral("trace"),
            QStringLiteral("Writes every frame of each port, in hex with its time, to a file in "
                           "DIR."),
            QStringLiteral("DIR")),
      quiet(QStringLiteral("quiet"), QStringLiteral("Prints only failures on standard error.")),
      check(QStringLiteral("check"),
            QStringLiteral("Checks PROFILE (and --device-ids) against the rules, sends nothing."),
            QStringLiteral("PROFILE")),
      listPorts(QStringLiteral("list-ports"),
                QStringLiteral("Lists the serial ports the system reports.")),
      watch(QStringLiteral("watch"),
            QStringLiteral("A station: configures every tracker as it is plugged in (no PORT).")),
      watchDir(QStringLiteral("watch-dir"),
               QStringLiteral("With --watch: trackers are the entries (device nodes or links to "
                              "one) appearing in DIR, named by the entry; removing one is the "
                              "unplug. Without it: the system's USB serial adapters (needs a "
                              "udev daemon)."),
               QStringLiteral("DIR")),
      includePresent(QStringLiteral("include-present"),
                     QStringLiteral("With --watch: also configures the trackers already plugged "
                                    "in at the start.")),
      sockets(QStringLiteral("sockets"),
              QStringLiteral("With --watch: names the sockets of the hub by FILE's LABEL = PLACE "
                             "lines under [sockets] (PLACE as the station names the socket); a "
                             "tracker in a listed socket has LABEL as its slot. Not with "
                             "--watch-dir."),
              QStringLiteral("FILE")),
      learnSockets(QStringLiteral("learn-sockets"),
                   QStringLiteral("Names the sockets by plugging an adapter into each in turn "
                                  "(1, 2, ... or a label typed first; an empty line ends) and "
                                  "adds them to FILE. Nothing is sent to a tracker."),
                   QStringLiteral("FILE")) {}

// The history and label options register themselves through their own AddTo.
void ProvisionOptions::AddTo(QCommandLineParser& parser) const {
  // Pointers keep the list from copying the options. A new option member has to be added to this
  // list too, or the parser treats it as unknown.
  for (const QCommandLineOption* option :
       {&deviceIds, &sameDeviceId, &report, &trace, &quiet, &check, &listPorts, &watch, &watchDir,
        &includePresent, &sockets, &learnSockets}) {
    parser.addOption(*option);
  }
  history.AddTo(parser);
  labels.AddTo(parser);
  parser.addPositionalArgument(QStringLiteral("PROFILE"), QStringLiteral("The profile (INI)."));
  // Positional arguments declared here only shape the help text. QCommandLineParser does not
  // enforce their number, so a missing PROFILE or PORT has to be caught by whoever reads the
  // parsed line.
  parser.addPositionalArgument(
      QStringLiteral("PORT"),
      QStringLiteral("Serial ports: COM1..COMn or device paths such as /dev/ttyUSB0."),
      QStringLiteral("PORT..."));
}

// Also true when a dependent option stands without --watch, for example "--sockets hub.ini" alone.
// A caller that needs to know whether --watch itself was given must ask for it separately.
bool ProvisionOptions::StationAsked(const QCommandLineParser& parser) const {
  return parser.isSet(watch) || parser.isSet(watchDir) || parser.isSet(includePresent) ||
         parser.isSet(sockets);
}

}  // namespace corvel
