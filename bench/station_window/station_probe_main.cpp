// corvel-station as the station bench runs it: the same program, with a probe.
//   CORVEL_EXIT_AFTER_SHOW=1   at the window's first paint: "SHOWN <ns since the epoch>" and
//                              "WIDGETS <n>" (the window's widgets), then the window closes.
//   CORVEL_COUNT_PAINTS=A,B    paint events in the whole program between A and B seconds after
//                              start: "PAINTS <n>" at B (the idle measurement: nothing changes,
//                              so nothing should paint), with "TILES <n>" and "CONFIGURED <n>".
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "station_window/station_program.h"
#include "station_window/station_window.h"
#include "station_window/tile_wall.h"

namespace {

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(corvel::StationWindow& window) : QObject(&window), window(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window && event->type() == QEvent::Paint && !seen) {
      seen = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::printf("SHOWN %lld\nWIDGETS %lld\n",
                  static_cast<long long>(std::chrono::nanoseconds(now).count()),
                  static_cast<long long>(window.findChildren<QWidget*>().size() + 1));
      std::fflush(stdout);
      window.confirmClose = [](std::size_t) { return true; };
      QTimer::singleShot(0, &window, &QWidget::close);
    }
    return false;
  }

 private:
  corvel::StationWindow& window;
  bool seen = false;
};

class PaintCounter : public QObject {
 public:
  using QObject::QObject;
  bool counting = false;
  long paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (counting && event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  return corvel::RunStationProgram(argc, argv, [](corvel::StationWindow& window) {
    if (qEnvironmentVariableIntValue("CORVEL_EXIT_AFTER_SHOW") == 1) {
      window.installEventFilter(new FirstPaint(window));
    }
    const QStringList span = qEnvironmentVariable("CORVEL_COUNT_PAINTS").split(u',');
    if (span.size() == 2) {
      auto* counter = new PaintCounter(&window);
      corvel::StationWindow* shown = &window;
      qApp->installEventFilter(counter);
      QTimer::singleShot(static_cast<int>(span[0].toDouble() * 1000), counter,
                         [counter] { counter->counting = true; });
      QTimer::singleShot(static_cast<int>(span[1].toDouble() * 1000), counter, [counter, shown] {
        counter->counting = false;
        std::printf("PAINTS %ld\nTILES %zu\nCONFIGURED %zu\n", counter->paints,
                    shown->Wall().Tiles().size(), shown->Counters().Configured());
        std::fflush(stdout);
      });
    }
  });
}
