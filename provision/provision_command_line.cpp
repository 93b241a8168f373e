#include "provision/provision_command_line.h"

#include <QCommandLineParser>
#include <set>

#include "corvel/build_settings.h"
#include "serial/qt_serial_port.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-provision";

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
    "       corvel-provision --check PROFILE [--device-ids FILE]\n"
    "       corvel-provision --list-ports\n"
    "\n"
    "Configures many GPS trackers at once from one profile: each PORT is opened with the line "
    "settings of corvel-config (9600 baud, 8N1), asked for its IMEI (Read Info), then sent the "
    "profile's settings group by group, each as soon as the reply to the one before has "
    "arrived. A command is written again every 600 ms and given up after 20 s.\n"
    "\n"
    "PROFILE is an INI file with one [tracker] section (keys: device_id, server_ip, "
    "server_port, data_interval, start_time, apn, gprs_user, gprs_password, time_zone, "
    "protocol, device_password, auth_number_1..3, dns_name, dns_port). It holds passwords: keep "
    "it readable by you alone. No password is ever printed, reported or traced.\n"
    "\n"
    "A report line (JSON) per tracker goes to standard output or --report FILE; progress goes "
    "to standard error. Exit status: 0 every tracker configured or skipped, 1 any failed, 2 a "
    "usage, profile, device-ID file or history error (then no port is opened).\n"
    "\n"
    "Since version 1.1 every session is recorded in the provisioning history, by default "
    "(--no-history records nothing, as before): an SQLite file "
    "($XDG_DATA_HOME/corvel-config/history.sqlite) or, shared by several stations, "
    "postgresql://[user@][host][:port]/dbname (the password comes from ~/.pgpass, PGPASSWORD or "
    "a service file, never from the DB string). A record holds a keyed fingerprint of the "
    "settings sent, never a password; corvel-history lists the records. --check and "
    "--list-ports touch no history.";

}  // namespace

ProvisionCommandLine ParseProvisionCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(Latin(DESCRIPTION));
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
  const QCommandLineOption history(
      QStringLiteral("history"),
      QStringLiteral("Records each session in DB: an SQLite file, or "
                     "postgresql://[user@][host][:port]/dbname (default: "
                     "$XDG_DATA_HOME/corvel-config/history.sqlite)."),
      QStringLiteral("DB"));
  const QCommandLineOption noHistory(QStringLiteral("no-history"),
                                     QStringLiteral("Records nothing."));
  const QCommandLineOption station(
      QStringLiteral("station"),
      QStringLiteral("The station's name in the history (default: the host name)."),
      QStringLiteral("NAME"));
  const QCommandLineOption historyKey(
      QStringLiteral("history-key"),
      QStringLiteral("The key of the settings' fingerprints, 32 bytes, made on first use; "
                     "stations sharing a history share it (default: "
                     "$XDG_CONFIG_HOME/corvel-config/history.key)."),
      QStringLiteral("FILE"));
  const QCommandLineOption skipDone(
      QStringLiteral("skip-done"),
      QStringLiteral("A tracker whose IMEI has an ok record with the same settings gets only "
                     "Read Info and is reported as skipped."));
  for (const auto* option : {&help, &version, &deviceIds, &report, &trace, &quiet, &check,
                             &listPorts, &history, &noHistory, &station, &historyKey, &skipDone}) {
    parser.addOption(*option);
  }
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
  line.deviceIds = parser.value(deviceIds);
  line.quiet = parser.isSet(quiet);
  const bool historyGiven = parser.isSet(history) || parser.isSet(station) ||
                            parser.isSet(historyKey) || parser.isSet(skipDone);
  if (parser.isSet(noHistory) &&
      (parser.isSet(history) || parser.isSet(skipDone) || parser.isSet(historyKey))) {
    return Refuse(
        QStringLiteral("--no-history records nothing: it takes no --history, --history-key or "
                       "--skip-done"));
  }
  if (parser.isSet(station) && parser.value(station).trimmed().isEmpty()) {
    return Refuse(QStringLiteral("an empty --station NAME"));
  }
  if (parser.isSet(history) && parser.value(history).isEmpty()) {
    return Refuse(QStringLiteral("an empty --history DB"));
  }
  line.history.enabled = !parser.isSet(noHistory);
  line.history.db = parser.value(history);
  line.history.station = parser.value(station);
  line.history.keyFile = parser.value(historyKey);
  line.history.skipDone = parser.isSet(skipDone);
  if (parser.isSet(check)) {
    if (historyGiven) return Refuse(QStringLiteral("--check touches no history"));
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

  if (positional.isEmpty())
    return Refuse(QStringLiteral("a PROFILE and at least one PORT are needed"));
  if (positional.size() < 2) return Refuse(QStringLiteral("at least one PORT is needed"));
  line.action = ProvisionCommandLine::Action::Run;
  line.profile = positional.first();
  line.report = parser.value(report);
  line.traceDir = parser.value(trace);
  // COM3 and /dev/ttyS2 are the same device here: the second open would only fail as in use.
  std::set<std::string> devices;
  for (const QString& port : positional.mid(1)) {
    const std::string name = port.toLocal8Bit().toStdString();
    if (name.empty()) return Refuse(QStringLiteral("an empty PORT name"));
    if (!devices.insert(PlatformPortName(name)).second) {
      return Refuse(QStringLiteral("the port %1 is given twice").arg(port));
    }
    line.ports.push_back(name);
  }
  return line;
}

}  // namespace corvel
