#include "provision/provision_command_line.h"

#include <QCommandLineParser>
#include <map>
#include <set>

#include "corvel/build_settings.h"
#include "profile/profile.h"
#include "serial/port_identity.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-provision";

// The history needs Qt SQL, and the station udev or inotify: the Windows build has neither.
#ifdef Q_OS_WIN
constexpr bool HISTORY_AND_STATION = false;
#else
constexpr bool HISTORY_AND_STATION = true;
#endif

QString Latin(const char* text) {
  return QString::fromLatin1(text);
}

ProvisionCommandLine Refuse(const QString& reason) {
  ProvisionCommandLine refused;
  refused.action = ProvisionCommandLine::Action::Refuse;
  refused.output = QStringLiteral("%1: %2\nTry '%1 --help'.\n")
                       .arg(Latin(PROGRAM), reason)
                       .toLocal8Bit()
                       .toStdString();
  return refused;
}

constexpr auto DESCRIPTION =
    "       corvel-provision --watch [--watch-dir DIR] [--include-present] [options] PROFILE\n"
    "       corvel-provision --check PROFILE [--device-ids FILE]\n"
    "       corvel-provision --list-ports\n"
    "\n"
    "Configures many GPS trackers at once from one profile: each PORT is opened with the line "
    "settings of corvel-config (9600 baud, 8N1), asked for its IMEI (Read Info), then sent the "
    "profile's settings group by group, each as soon as the reply to the one before has "
    "arrived. A command is written again every 600 ms and given up after 20 s.\n"
    "\n"
    "PROFILE is an INI file with one [tracker] section (keys: %1). It holds passwords: keep "
    "it readable by you alone. No password is ever printed, reported or traced.\n"
    "\n"
    "A report line (JSON) per tracker goes to standard output or --report FILE; progress goes "
    "to standard error. Exit status: 0 every tracker configured or skipped, 1 any failed, 2 a "
    "usage, profile, device-ID file or history error (then no port is opened).\n"
    "\n"
    "Every session is recorded in the provisioning history, by default (new in this version; "
    "--no-history records nothing, as before): an SQLite file "
    "($XDG_DATA_HOME/corvel-config/history.sqlite) or, shared by several stations, "
    "postgresql://[user@][host][:port]/dbname (the password comes from ~/.pgpass, PGPASSWORD or "
    "a service file, never from the DB string). A record holds a keyed fingerprint of the "
    "settings sent, never a password; corvel-history lists the records. --check and "
    "--list-ports touch no history.\n"
    "\n"
    "With --watch it is a provisioning station: no PORT is given; every tracker plugged in (a "
    "USB serial adapter appearing, or an entry appearing in --watch-dir DIR) is configured at "
    "once, each slot on its own, and a tracker left plugged is not configured again. The report "
    "lines add slot and started (UTC); --report FILE is appended to. Ctrl+C or SIGTERM ends the "
    "sessions still running as interrupted and prints the summary; exit status 0 when every "
    "session was configured or skipped (or there was none), 1 otherwise or when DIR is removed; "
    "2 when DIR does not exist or is not a folder. Without --watch-dir the adapters are learnt "
    "of from udev's events: without a udev daemon (containers), only --watch-dir works.\n"
    "\n"
    "The history and the station are Linux only. On Windows every run needs --no-history, and "
    "--watch, --history, --history-key, --station and --skip-done are refused (status 2); PORT "
    "is COM1..COMn.";

}  // namespace

ProvisionCommandLine ParseProvisionCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(Latin(DESCRIPTION).arg(Latin(ProfileKeyList().c_str())));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the program's version and exits."));
  const QCommandLineOption deviceIds(
      QStringLiteral("device-ids"),
      QStringLiteral("CSV of imei,device_id lines: each tracker gets the device ID of the IMEI "
                     "it reports (the profile then has no device_id)."),
      QStringLiteral("FILE"));
  const QCommandLineOption report(
      QStringLiteral("report"),
      QStringLiteral("Writes the report (JSON Lines) to FILE instead of standard output."),
      QStringLiteral("FILE"));
  const QCommandLineOption trace(
      QStringLiteral("trace"),
      QStringLiteral("Writes every frame of each port, in hex with its time, to a file in DIR."),
      QStringLiteral("DIR"));
  const QCommandLineOption quiet(QStringLiteral("quiet"),
                                 QStringLiteral("Prints only failures on standard error."));
  const QCommandLineOption check(
      QStringLiteral("check"),
      QStringLiteral("Checks PROFILE (and --device-ids) against the rules, sends nothing."),
      QStringLiteral("PROFILE"));
  const QCommandLineOption listPorts(QStringLiteral("list-ports"),
                                     QStringLiteral("Lists the serial ports the system reports."));
  const QCommandLineOption watch(
      QStringLiteral("watch"),
      QStringLiteral("A station: configures every tracker as it is plugged in (no PORT)."));
  const QCommandLineOption watchDir(
      QStringLiteral("watch-dir"),
      QStringLiteral("With --watch: trackers are the entries (device nodes or links to one) "
                     "appearing in DIR, named by the entry; removing one is the unplug. "
                     "Without it: the system's USB serial adapters (needs a udev daemon)."),
      QStringLiteral("DIR"));
  const QCommandLineOption includePresent(
      QStringLiteral("include-present"),
      QStringLiteral(
          "With --watch: also configures the trackers already plugged in at the start."));
  const HistoryChoiceOptions historyOptions;
  for (const auto* option : {&help, &version, &deviceIds, &report, &trace, &quiet, &check,
                             &listPorts, &watch, &watchDir, &includePresent}) {
    parser.addOption(*option);
  }
  historyOptions.AddTo(parser);
  parser.addPositionalArgument(QStringLiteral("PROFILE"), QStringLiteral("The profile (INI)."));
  parser.addPositionalArgument(
      QStringLiteral("PORT"),
      QStringLiteral("Serial ports: COM1..COMn or device paths such as /dev/ttyUSB0."),
      QStringLiteral("PORT..."));

  if (!parser.parse(arguments)) return Refuse(parser.errorText());

  ProvisionCommandLine line;
  if (parser.isSet(help)) {
    line.action = ProvisionCommandLine::Action::Help;
    line.output = parser.helpText()
                      .replace(QLatin1String("<executable_name>"), Latin(PROGRAM))
                      .toLocal8Bit()
                      .toStdString();
    return line;
  }
  if (parser.isSet(version)) {
    line.action = ProvisionCommandLine::Action::Version;
    line.output = std::string(PROGRAM) + " " + std::string(build_settings::VERSION) + "\n";
    return line;
  }

  const QStringList positional = parser.positionalArguments();
  if (parser.isSet(listPorts)) {
    if (arguments.size() != 2) return Refuse(QStringLiteral("--list-ports takes nothing else"));
    line.action = ProvisionCommandLine::Action::ListPorts;
    return line;
  }
  if (!HISTORY_AND_STATION) {
    if (parser.isSet(watch) || parser.isSet(watchDir) || parser.isSet(includePresent)) {
      return Refuse(QStringLiteral("--watch (the provisioning station) works on Linux only"));
    }
    for (const auto* option : {&historyOptions.history, &historyOptions.historyKey,
                               &historyOptions.station, &historyOptions.skipDone}) {
      if (parser.isSet(*option)) {
        return Refuse(QStringLiteral("there is no provisioning history on Windows: --%1 works on "
                                     "Linux only")
                          .arg(option->names().constFirst()));
      }
    }
  }
  line.deviceIds = parser.value(deviceIds);
  line.quiet = parser.isSet(quiet);
  if (const auto refusal = historyOptions.Read(parser, line.history)) return Refuse(*refusal);
  if (parser.isSet(check)) {
    // The run's own options may come along; the check touches no history all the same.
    if (!positional.isEmpty()) {
      return Refuse(QStringLiteral("--check sends nothing: it takes no PORT"));
    }
    if (parser.isSet(report) || parser.isSet(trace)) {
      return Refuse(QStringLiteral("--check writes no report and no trace"));
    }
    line.action = ProvisionCommandLine::Action::Check;
    line.profile = parser.value(check);
    return line;
  }

  if (!parser.isSet(watch) && (parser.isSet(watchDir) || parser.isSet(includePresent))) {
    return Refuse(QStringLiteral("--watch-dir and --include-present need --watch"));
  }
  if (parser.isSet(watch)) {
    if (positional.isEmpty()) return Refuse(QStringLiteral("--watch needs a PROFILE"));
    if (positional.size() > 1) {
      return Refuse(
          QStringLiteral("--watch takes no PORT: trackers are configured as they are "
                         "plugged in"));
    }
    if (parser.isSet(watchDir) && parser.value(watchDir).isEmpty()) {
      return Refuse(QStringLiteral("--watch-dir needs a folder"));
    }
    line.action = ProvisionCommandLine::Action::Watch;
    line.profile = positional.first();
    line.report = parser.value(report);
    line.traceDir = parser.value(trace);
    line.watchDir = parser.value(watchDir);
    line.includePresent = parser.isSet(includePresent);
    return line;
  }
  if (positional.isEmpty())
    return Refuse(QStringLiteral("a PROFILE and at least one PORT are needed"));
  if (positional.size() < 2) return Refuse(QStringLiteral("at least one PORT is needed"));
  if (!HISTORY_AND_STATION && line.history.enabled) {
    return Refuse(
        QStringLiteral("there is no provisioning history on Windows: give --no-history (the run "
                       "then records nothing)"));
  }
  line.action = ProvisionCommandLine::Action::Run;
  line.profile = positional.first();
  line.report = parser.value(report);
  line.traceDir = parser.value(trace);
  // COM3 and /dev/ttyS2 are the same device here, and so are a link and the device it points
  // to: the second open would only fail as in use, later and in other words.
  std::set<std::string> devices;
  std::map<PortIdentity, QString> identities;
  for (const QString& port : positional.mid(1)) {
    const std::string name = port.toLocal8Bit().toStdString();
    if (name.empty()) return Refuse(QStringLiteral("an empty PORT name"));
    const std::string device = PlatformPortName(name);
    if (!devices.insert(device).second) {
      return Refuse(QStringLiteral("the port %1 is given twice").arg(port));
    }
    if (const auto identity = IdentifyPort(device)) {
      const auto [seen, added] = identities.emplace(*identity, port);
      if (!added) {
        return Refuse(QStringLiteral("the ports %1 and %2 are the same device, given twice")
                          .arg(seen->second, port));
      }
    }
    line.ports.push_back(name);
  }
  return line;
}

}  // namespace corvel
