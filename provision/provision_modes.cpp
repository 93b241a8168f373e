/*
 * Holds one reader for each mode of the command line. Each follows the same pattern: the refusals
 * come first, worded for the user, and the action is set only when none applied, with nothing
 * returned to say so. Apart from ReadListPorts, which counts the raw arguments, they ask the
 * parser and so need it to have parsed already.
 */
#include "provision/provision_modes.h"

#include <algorithm>
#include <map>
#include <set>

#include "serial/port_identity.h"

namespace corvel {
namespace {

// COM3 and /dev/ttyS2 are the same device here, and so are a link and the device it points
// to: the second open would only fail as in use, later and in other words.
std::optional<QString> ReadPorts(const QStringList& names, std::vector<std::string>& ports) {
  // Two nets for duplicates: the set catches two spellings of one device name, the map catches
  // different names that lead to the same device.
  std::set<std::string> devices;
  std::map<PortIdentity, QString> identities;
  for (const QString& port : names) {
    const std::string name = port.toLocal8Bit().toStdString();
    if (name.empty()) return QStringLiteral("an empty PORT name");
    const std::string device = PlatformPortName(name);
    if (!devices.insert(device).second) {
      return QStringLiteral("the port %1 is given twice").arg(port);
    }
    // A port without an identity is not refused here; for it only the comparison of names applies.
    if (const auto identity = IdentifyPort(device)) {
      // emplace leaves an entry that is already there alone, so seen holds the name given first
      // and the message can show both.
      const auto [seen, added] = identities.emplace(*identity, port);
      if (!added) {
        return QStringLiteral("the ports %1 and %2 are the same device, given twice")
            .arg(seen->second, port);
      }
    }
    // The name is kept as the user gave it; the platform's form serves only the comparison.
    ports.push_back(name);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> ReadListPorts(const QStringList& arguments, ProvisionCommandLine& line) {
  // The program's name counts as one, so two means --list-ports and nothing else.
  if (arguments.size() != 2) return QStringLiteral("--list-ports takes nothing else");
  line.action = ProvisionCommandLine::Action::ListPorts;
  return std::nullopt;
}

std::optional<QString> ReadLearnSockets(const ProvisionOptions& options,
                                        const QCommandLineParser& parser,
                                        ProvisionCommandLine& line) {
  // optionNames has an entry for every time an option was given, so --learn-sockets given twice
  // makes two entries and is refused by the size test although all the names match.
  const QStringList given = parser.optionNames();
  const bool alone = std::all_of(given.begin(), given.end(), [](const QString& name) {
    return name == QLatin1String("learn-sockets");
  });
  if (!alone || given.size() > 1 || !parser.positionalArguments().isEmpty()) {
    return QStringLiteral("--learn-sockets FILE takes nothing else: no PROFILE, PORT or option");
  }
  if (parser.value(options.learnSockets).isEmpty()) {
    return QStringLiteral("--learn-sockets needs a FILE");
  }
  line.action = ProvisionCommandLine::Action::LearnSockets;
  line.sockets = parser.value(options.learnSockets);
  return std::nullopt;
}

// PROFILE is the value of --check itself, so a positional argument can only be meant as a PORT.
std::optional<QString> ReadCheck(const ProvisionOptions& options, const QCommandLineParser& parser,
                                 ProvisionCommandLine& line) {
  // The run's own options may come along; the check touches no history all the same.
  if (!parser.positionalArguments().isEmpty()) {
    return QStringLiteral("--check sends nothing: it takes no PORT");
  }
  if (parser.isSet(options.report) || parser.isSet(options.trace)) {
    return QStringLiteral("--check writes no report and no trace");
  }
  line.action = ProvisionCommandLine::Action::Check;
  line.profile = parser.value(options.check);
  return std::nullopt;
}

std::optional<QString> ReadWatch(const ProvisionOptions& options, const QCommandLineParser& parser,
                                 ProvisionCommandLine& line) {
  if (!parser.isSet(options.watch)) {
    return QStringLiteral("--watch-dir, --sockets and --include-present need --watch");
  }
  // A watched folder's entries bring their own names, so labels for sockets would have nothing to
  // apply to.
  if (parser.isSet(options.sockets) && parser.isSet(options.watchDir)) {
    return QStringLiteral(
        "--sockets names the sockets of the USB serial adapters; --watch-dir's entries are "
        "named already");
  }
  if (parser.isSet(options.sockets) && parser.value(options.sockets).isEmpty()) {
    return QStringLiteral("--sockets needs a FILE");
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty()) return QStringLiteral("--watch needs a PROFILE");
  if (positional.size() > 1) {
    return QStringLiteral("--watch takes no PORT: trackers are configured as they are plugged in");
  }
  // Further on an empty watchDir stands for the system's USB serial adapters, so an empty value
  // let through would quietly watch those instead of a folder.
  if (parser.isSet(options.watchDir) && parser.value(options.watchDir).isEmpty()) {
    return QStringLiteral("--watch-dir needs a folder");
  }
  line.action = ProvisionCommandLine::Action::Watch;
  line.profile = positional.first();
  line.report = parser.value(options.report);
  line.traceDir = parser.value(options.trace);
  line.watchDir = parser.value(options.watchDir);
  line.includePresent = parser.isSet(options.includePresent);
  line.sockets = parser.value(options.sockets);
  return std::nullopt;
}

std::optional<QString> ReadPortsRun(const ProvisionOptions& options,
                                    const QCommandLineParser& parser, ProvisionCommandLine& line) {
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty()) return QStringLiteral("a PROFILE and at least one PORT are needed");
  if (positional.size() < 2) return QStringLiteral("at least one PORT is needed");
  // mid(1) leaves out the PROFILE: from "fleet.ini COM3 COM4" the ports are COM3 and COM4.
  if (auto refusal = ReadPorts(positional.mid(1), line.ports)) return refusal;
  line.action = ProvisionCommandLine::Action::Run;
  line.profile = positional.first();
  line.report = parser.value(options.report);
  line.traceDir = parser.value(options.trace);
  return std::nullopt;
}

}  // namespace corvel
