// corvel-config: the configuration window for a GPS tracker on a serial port.
//
//   corvel-config [--port NAME]
//
// --port puts NAME into the port box, so a launcher that made a port (or an operator with a USB
// adapter) starts ready to open it; everything else starts from the same defaults every time.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "framework/config_app.h"
#include "serial/qt_serial_port.h"

namespace {

// CORVEL_EXIT_AFTER_SHOW=1 (start-up measurements): prints the wall-clock time of the window's
// first paint in nanoseconds, then ends the window as Esc would.
class ExitAfterFirstPaint : public QObject {
 public:
  explicit ExitAfterFirstPaint(QDialog& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::printf("SHOWN %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
      std::fflush(stdout);
      QTimer::singleShot(0, &window_, &QDialog::reject);
    }
    return false;
  }

 private:
  QDialog& window_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Configures a GPS tracker on a serial port."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Serial port to show in the port box."),
                                      QStringLiteral("NAME"));
  parser.addOption(portOption);
  parser.process(application);

  corvel::StartOptions options;
  if (parser.isSet(portOption)) {
    options.portName = parser.value(portOption).toLocal8Bit().toStdString();
  }
  // Message boxes are captioned with the program file's name without its extension.
  const std::string appName =
      QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();

  corvel::QtSerialPort port;
  corvel::ConfigApp app(port, appName, std::move(options));
  if (qEnvironmentVariableIntValue("CORVEL_EXIT_AFTER_SHOW") == 1) {
    app.Window().installEventFilter(new ExitAfterFirstPaint(app.Window()));
  }
  app.Run();
  return 0;
}
