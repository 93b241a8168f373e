// corvel-config as the start-up measurement runs it: the same program, and once the window's
// first frame is painted (the window and every control in it) it prints the wall-clock time in
// nanoseconds ("SHOWN <ns>") and ends the window as Esc would. bench/whole-process and
// bench/windows-startup time exec to that line.
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <chrono>
#include <cstdio>

#include "framework/config_window.h"
#include "framework/program.h"

namespace {

class ExitAfterFirstPaint : public QObject {
 public:
  explicit ExitAfterFirstPaint(QDialog& window) : QObject(&window), window(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window && event->type() == QEvent::Paint && !seen) {
      seen = true;
      // The window paints before its controls, in the same pass: the pass is over, and the frame
      // on screen, when the event loop next turns. At high priority, ahead of the work the
      // program leaves until after its first paint (the system's port list).
      QCoreApplication::postEvent(this, new QEvent(FRAME_PAINTED), Qt::HighEventPriority);
    }
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() != FRAME_PAINTED) return QObject::event(event);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("SHOWN %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
    window.reject();
    return true;
  }

 private:
  static constexpr QEvent::Type FRAME_PAINTED = QEvent::User;
  QDialog& window;
  bool seen = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  return corvel::RunConfigProgram(argc, argv, [](corvel::ConfigWindow& window) {
    window.installEventFilter(new ExitAfterFirstPaint(window));
  });
}
