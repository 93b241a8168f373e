#include "command_line/program_arguments.h"

#include <array>

namespace corvel {
namespace {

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

}  // namespace corvel
