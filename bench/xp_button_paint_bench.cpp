// Paint cost of the painted push button: one button in each look, and the configuration
// window's eighteen buttons at their template sizes repainted together. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise (e.g. xcb under Xvfb).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>

#include "app/dialog_template.h"
#include "controls/xp_button.h"
#include "framework/config_app.h"
#include "framework/dialog_units.h"
#include "tests/support/fake_port_lister.h"
#include "tests/support/memory_port.h"

namespace {

QImage Canvas(QSize size) {
  return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

void PaintOneButton(benchmark::State& state, bool focused) {
  QWidget host;
  auto* button = new corvel::XPButton(QStringLiteral("Set"), &host);
  button->setGeometry(0, 0, 37, 29);
  host.resize(60, 40);
  if (focused) {
    host.show();
    host.activateWindow();
    button->setFocus();
    QApplication::processEvents();
    if (!button->hasFocus()) {
      state.SkipWithError("the button did not take the focus");
      return;
    }
  }
  QImage image = Canvas(button->size());
  for (auto _ : state) {
    button->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_PaintOneButtonAtRest(benchmark::State& state) {
  PaintOneButton(state, false);
}
void BM_PaintOneButtonFocused(benchmark::State& state) {
  PaintOneButton(state, true);
}

// The window's eighteen push buttons at their template places on a plain widget of the
// window's size, background and all.
// Offscreen renders the widget tree into an image; OnScreen repaints the shown window through
// its backing store and flushes it to the platform (an X server under xcb).
enum class Target { Offscreen, OnScreen };

template <typename Button, Target target>
void RepaintWindow(benchmark::State& state) {
  const corvel::DialogTemplate& dialog = corvel::ConfigDialogTemplate();
  const auto units = corvel::DialogUnits::ForFont(QApplication::font());
  QWidget window;
  window.setAutoFillBackground(true);
  window.resize(units.X(dialog.width), units.Y(dialog.height));
  int buttons = 0;
  for (const corvel::ControlTemplate& control : dialog.controls) {
    if (control.kind != corvel::ControlKind::PushButton) {
      continue;
    }
    auto* button = new Button(
        QString::fromUtf8(control.caption.data(), static_cast<qsizetype>(control.caption.size())),
        &window);
    button->setGeometry(units.X(control.rect.x), units.Y(control.rect.y), units.X(control.rect.w),
                        units.Y(control.rect.h));
    button->setVisible(!control.Has(corvel::STYLE_HIDDEN));
    ++buttons;
  }
  if constexpr (target == Target::OnScreen) {
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
      window.repaint();
    }
  } else {
    QImage image = Canvas(window.size());
    for (auto _ : state) {
      window.render(&image);
      benchmark::DoNotOptimize(image.constBits());
    }
  }
  state.counters["buttons"] = buttons;
  state.SetLabel(std::to_string(window.width()) + "x" + std::to_string(window.height()));
}

void BM_RenderWindowXPButtons(benchmark::State& state) {
  RepaintWindow<corvel::XPButton, Target::Offscreen>(state);
}
void BM_RepaintShownWindowXPButtons(benchmark::State& state) {
  RepaintWindow<corvel::XPButton, Target::OnScreen>(state);
}
// The configuration window itself, all 75 controls, repainted while shown.
void BM_RepaintConfigWindow(benchmark::State& state) {
  corvel::testing::MemoryPort port;
  corvel::testing::FakePortLister portLister;
  corvel::ConfigApp app(port, portLister, "corvel-config");
  app.Initialise();
  app.Window().show();
  QApplication::processEvents();
  for (auto _ : state) app.Window().repaint();
  app.Window().Destroy();
}

// The same window with the style's own buttons, for scale.
void BM_RenderWindowStyleButtons(benchmark::State& state) {
  RepaintWindow<QPushButton, Target::Offscreen>(state);
}
void BM_RepaintShownWindowStyleButtons(benchmark::State& state) {
  RepaintWindow<QPushButton, Target::OnScreen>(state);
}

constexpr int REPETITIONS = 15;

#define CORVEL_PAINT_BENCHMARK(name)  \
  BENCHMARK(name)                     \
      ->Unit(benchmark::kMicrosecond) \
      ->Repetitions(REPETITIONS)      \
      ->ReportAggregatesOnly(true)

CORVEL_PAINT_BENCHMARK(BM_PaintOneButtonAtRest);
CORVEL_PAINT_BENCHMARK(BM_PaintOneButtonFocused);
CORVEL_PAINT_BENCHMARK(BM_RenderWindowXPButtons);
CORVEL_PAINT_BENCHMARK(BM_RenderWindowStyleButtons);
CORVEL_PAINT_BENCHMARK(BM_RepaintShownWindowXPButtons);
CORVEL_PAINT_BENCHMARK(BM_RepaintShownWindowStyleButtons);
CORVEL_PAINT_BENCHMARK(BM_RepaintConfigWindow);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
  QApplication::setFont(QFont(QStringLiteral("宋体"), 10));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
