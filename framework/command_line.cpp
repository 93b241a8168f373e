#include "framework/command_line.h"

#include <QCommandLineParser>
#include <array>

#include "corvel/build_settings.h"
#include "profile/profile.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-config";

// Options QGuiApplication and QApplication take out of argv themselves: the first group with a
// value after them, the second alone.
constexpr std::array<const char*, 13> QT_OPTIONS_WITH_VALUE = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name"};
constexpr std::array<const char*, 5> QT_FLAGS = {"reverse", "widgetcount", "nograb", "dograb",
                                                 "sync"};

// The name of a Qt option as written (-name or --name), or empty for anything else.
QString QtOptionName(const QString& argument) {
  if (!argument.startsWith(u'-')) return {};
  QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
  if (name.startsWith(QLatin1String("qmljsdebugger="))) return name;
  for (const char* option : QT_OPTIONS_WITH_VALUE) {
    if (name == QLatin1String(option)) return name;
  }
  for (const char* flag : QT_FLAGS) {
    if (name == QLatin1String(flag)) return name;
  }
  return {};
}

bool TakesValue(const QString& qtOption) {
  for (const char* option : QT_OPTIONS_WITH_VALUE) {
    if (qtOption == QLatin1String(option)) return true;
  }
  return false;
}

}  // namespace

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

QStringList WithoutQtOptions(const QStringList& arguments) {
  QStringList ours{arguments.value(0)};
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--")) {
      ours << arguments.mid(i);
      break;
    }
    const QString qtOption = QtOptionName(arguments[i]);
    if (qtOption.isEmpty()) {
      ours << arguments[i];
    } else if (TakesValue(qtOption)) {
      ++i;  // its value
    }
  }
  return ours;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Configures a GPS tracker on a serial port, group by group. A settings file "
                     "holds one [tracker] section with the keys %1.")
          .arg(QString::fromLatin1(ProfileKeyList())));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the program's version and exits."));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Puts NAME into the port box (COMn, or a device "
                                               "such as /dev/ttyUSB0)."),
                                QStringLiteral("NAME"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(port);
  parser.addPositionalArgument(QStringLiteral("PROFILE"),
                               QStringLiteral("A settings file (a corvel-provision profile) to "
                                              "load at start, as \"Load Settings...\" does."),
                               QStringLiteral("[PROFILE]"));

  CommandLine result;
  const QString usage = QStringLiteral("Try '%1 --help'.").arg(QLatin1String(PROGRAM));
  if (!parser.parse(WithoutQtOptions(arguments))) {
    result.action = CommandLine::Action::Refuse;
    result.output = QStringLiteral("%1: %2\n%3\n")
                        .arg(QLatin1String(PROGRAM), parser.errorText(), usage)
                        .toStdString();
    return result;
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::Help;
    // Without an application object the parser does not know the program's name.
    result.output = parser.helpText()
                        .replace(QLatin1String("<executable_name>"), QLatin1String(PROGRAM))
                        .toStdString();
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::Version;
    result.output = std::string(PROGRAM) + " " + std::string(build_settings::VERSION) + "\n";
    return result;
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) {
    result.action = CommandLine::Action::Refuse;
    result.output = QStringLiteral("%1: unexpected argument '%2'; one PROFILE at most\n%3\n")
                        .arg(QLatin1String(PROGRAM), positional[1], usage)
                        .toStdString();
    return result;
  }
  if (parser.isSet(port)) result.portName = parser.value(port).toLocal8Bit().toStdString();
  if (!positional.isEmpty()) result.profilePath = positional.first();
  return result;
}

}  // namespace corvel
