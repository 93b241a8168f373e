// corvel-station as the station bench runs it: the same program, with a probe.
//   CORVEL_EXIT_AFTER_SHOW=1   at the window's first paint: "SHOWN <ns since the epoch>" and
//                              "WIDGETS <n>" (the window's widgets), then the window closes.
//   CORVEL_COUNT_PAINTS=A,B    paint events in the whole program between A and B seconds after
//                              start: "PAINTS <n>" at B (the idle measurement: nothing changes,
//                              so nothing should paint), with "TILES <n>" and "CONFIGURED <n>".
//   CORVEL_BUSY_REPORT=S       a key press posted to the window every 100 ms, the time until the
//                              window has it kept; at S seconds "LATENCY_MAX <ms>", "LATENCY_P99
//                              <ms>", "SESSIONS <n>" and "SESSION_MEDIAN_MS <ms>" of the
//                              finished sessions, then the window closes.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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

// Key presses posted to the window and the time each took to reach it.
class InputProbe : public QObject {
 public:
  explicit InputProbe(corvel::StationWindow& window) : QObject(&window), window(window) {
    window.installEventFilter(this);
    connect(&ticker, &QTimer::timeout, this, [this] {
      posted = std::chrono::steady_clock::now();
      QCoreApplication::postEvent(&this->window,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_F24, Qt::NoModifier));
    });
    ticker.start(100);
  }

  void Report() {
    ticker.stop();
    std::sort(latencies.begin(), latencies.end());
    const auto at = [this](double share) {
      return latencies.empty()
                 ? 0.0
                 : latencies[static_cast<std::size_t>(share * (latencies.size() - 1))];
    };
    std::vector<long long> ms;
    for (const corvel::SessionRecord& record : window.Records())
      ms.push_back(record.report.ms.count());
    std::sort(ms.begin(), ms.end());
    std::printf("LATENCY_MAX %.2f\nLATENCY_P99 %.2f\nSESSIONS %zu\nSESSION_MEDIAN_MS %lld\n",
                at(1.0), at(0.99), ms.size(), ms.empty() ? 0LL : ms[ms.size() / 2]);
    std::fflush(stdout);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F24) {
      latencies.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted)
              .count());
      return true;
    }
    return false;
  }

 private:
  corvel::StationWindow& window;
  QTimer ticker{this};
  std::chrono::steady_clock::time_point posted;
  std::vector<double> latencies;
};

}  // namespace

int main(int argc, char* argv[]) {
  return corvel::RunStationProgram(argc, argv, [](corvel::StationWindow& window) {
    if (qEnvironmentVariableIntValue("CORVEL_EXIT_AFTER_SHOW") == 1) {
      window.installEventFilter(new FirstPaint(window));
    }
    if (const int busy = qEnvironmentVariableIntValue("CORVEL_BUSY_REPORT"); busy > 0) {
      auto* probe = new InputProbe(window);
      corvel::StationWindow* shown = &window;
      QTimer::singleShot(busy * 1000, probe, [probe, shown] {
        probe->Report();
        shown->confirmClose = [](std::size_t) { return true; };
        shown->close();
      });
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
