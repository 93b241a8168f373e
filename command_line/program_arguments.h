// A program's arguments as text, and without the options Qt's application object takes for
// itself: what a program parses before any application object exists. Kept in this header, like
// the standard options, so that it is compiled inside each program's own unit, whose Qt Core
// headers are parsed already, rather than as a unit of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace corvel {
namespace qt_options {

// Options QGuiApplication and QApplication take out of argv themselves: the first group with a
// value after them, the second alone.
inline constexpr std::array<const char*, 13> QT_OPTIONS_WITH_VALUE = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name"};
inline constexpr std::array<const char*, 5> QT_FLAGS = {"reverse", "widgetcount", "nograb",
                                                        "dograb", "sync"};

// The name of a Qt option as written (-name or --name), or empty for anything else.
inline QString QtOptionName(const QString& argument) {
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

inline bool TakesValue(const QString& qtOption) {
  for (const char* option : QT_OPTIONS_WITH_VALUE) {
    if (qtOption == QLatin1String(option)) return true;
  }
  return false;
}

}  // namespace qt_options

// argv as text, before any application object exists to give it.
inline QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// The arguments without the options Qt's application object takes out of argv itself (-platform
// NAME, -style NAME, -reverse, ...), which it reads later.
inline QStringList WithoutQtOptions(const QStringList& arguments) {
  QStringList ours{arguments.value(0)};
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--")) {
      ours << arguments.mid(i);
      break;
    }
    const QString qtOption = qt_options::QtOptionName(arguments[i]);
    if (qtOption.isEmpty()) {
      ours << arguments[i];
    } else if (qt_options::TakesValue(qtOption)) {
      ++i;  // its value
    }
  }
  return ours;
}

}  // namespace corvel
