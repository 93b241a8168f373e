/*
 * Finds the labels' library at run time and calls its three exported functions by name, so the
 * program itself needs no link to what they use. Each public call that needs the library goes
 * through Resolve, which has Module load it on first use and then looks up one symbol. The loaded
 * library and the chosen path are shared by all calls. CommandLineApplication has to run before
 * OpenLabels, which refuses to work without a QGuiApplication.
 */
#include "label/label_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace corvel {
namespace {

// The module's three entries (label_module_entry.cpp).
using ApplicationEntry = QCoreApplication* (*)(int* argc, char** argv);
using OpenEntry = TrackerLabels* (*)(const LabelChoice* choice, std::string* error);
using PrintersEntry = void (*)(std::vector<std::string>* names);

#ifdef Q_OS_WIN
constexpr auto MODULE_FILE = "corvel-labels.dll";
#else
constexpr auto MODULE_FILE = "corvel-labels.so";
#endif

QString& ChosenPath() {
  static QString path;
  return path;
}

QString ModulePath() {
  // A chosen path is taken as it stands: if no file is there, Module reports it missing and the
  // usual places are not tried.
  if (!ChosenPath().isEmpty()) return ChosenPath();
#ifdef Q_OS_WIN
  // The program's folder without an application object, which may not exist yet.
  wchar_t program[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, program, sizeof program / sizeof program[0]);
  const QDir programs = QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(
                                      program, static_cast<qsizetype>(length))))
                            .absolutePath();
#else
  // The program's folder without an application object, which may not exist yet.
  const QDir programs =
      QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
#endif
  const QString beside = programs.filePath(QLatin1String(MODULE_FILE));
  if (QFileInfo::exists(beside)) return beside;
  // Returned without a check that it exists, so when both places are empty the error names this
  // one.
  return QDir::cleanPath(programs.filePath(QStringLiteral(CORVEL_LABEL_MODULE_FROM_BINDIR "/") +
                                           QLatin1String(MODULE_FILE)));
}

// Loaded once and never unloaded; null with the reason.
QLibrary* Module(std::string& error) {
  static QLibrary library;
  // A failed attempt leaves the library unloaded, so the next call works out the path and tries
  // again.
  if (!library.isLoaded()) {
    const QString path = ModulePath();
    if (!QFileInfo::exists(path)) {
      error = "the labels' module is missing: " + path.toStdString();
      return nullptr;
    }
    library.setFileName(path);
    if (!library.load()) {
      error = "the labels' module cannot be loaded: " + library.errorString().toStdString();
      return nullptr;
    }
  }
  return &library;
}

// The cast is unchecked: Entry must match the exported function's signature exactly, or the call
// through it is undefined.
template <typename Entry>
Entry Resolve(const char* name, std::string& error) {
  QLibrary* library = Module(error);
  if (!library) return nullptr;
  const auto entry = reinterpret_cast<Entry>(library->resolve(name));
  if (!entry) error = "the labels' module " + library->fileName().toStdString() + " has no " + name;
  return entry;
}

}  // namespace

bool LabelsAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--") == 0) return false;
    for (const char* option : {"--label-printer", "--label-dir"}) {
      const std::size_t length = std::strlen(option);
      // The character after the name must end it or be "=": "--label-dir=out" matches, while
      // "--label-directory" has an "e" at index 11 and does not.
      if (std::strncmp(argument, option, length) == 0 &&
          (argument[length] == '\0' || argument[length] == '=')) {
        return true;
      }
    }
  }
  return false;
}

// argc is a reference because Qt keeps referring to it: argc and argv must outlive the application
// returned.
std::unique_ptr<QCoreApplication> CommandLineApplication(int& argc, char** argv) {
  if (LabelsAsked(argc, argv)) {
    // No display is needed to draw a label's page.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Dropped on failure, since OpenLabels resolves from the module again and reports the reason
    // then.
    std::string error;
    if (const auto entry = Resolve<ApplicationEntry>("corvel_label_application", error)) {
      return std::unique_ptr<QCoreApplication>(entry(&argc, argv));
    }
  }
  return std::make_unique<QCoreApplication>(argc, argv);
}

std::unique_ptr<TrackerLabels> OpenLabels(const LabelChoice& choice, std::string& error) {
  // The module first: when it is missing, that is the reason the program has no QGuiApplication.
  const auto entry = Resolve<OpenEntry>("corvel_open_labels", error);
  if (!entry) return nullptr;
  const QCoreApplication* application = QCoreApplication::instance();
  // Asked by class name, which needs no Qt Gui type here.
  if (!application || !application->inherits("QGuiApplication")) {
    error = "labels need the program's QGuiApplication";
    return nullptr;
  }
  return std::unique_ptr<TrackerLabels>(entry(&choice, &error));
}

std::vector<QString> LabelPrinters(std::string& error) {
  const auto entry = Resolve<PrintersEntry>("corvel_label_printers", error);
  if (!entry) return {};
  std::vector<std::string> names;
  entry(&names);
  std::vector<QString> printers;
  for (const std::string& name : names) printers.push_back(QString::fromStdString(name));
  return printers;
}

// Takes effect only before the first successful load; after that Module no longer looks at the
// path.
void UseLabelModuleAt(const QString& path) {
  ChosenPath() = path;
}

}  // namespace corvel
