// Making one tracker's label, as the label thread does: the barcodes, the layout and the PDF in
// memory; then the same written to a folder. The first label of a process also loads the font,
// measured once before the loops.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "label/label_folder.h"
#include "label/label_page.h"

namespace corvel {
namespace {

LabelFacts Facts() {
  using namespace std::chrono;
  return {"490154203237518", std::string("80571924603"), "example-profile.ini",
          sys_days{year{2026} / 12 / 15} + 9h, "Bench A"};
}

const LabelSize SIZES[] = {{62, 29}, {100, 50}};

void BM_LabelPdf(benchmark::State& state) {
  const LabelFacts facts = Facts();
  const LabelSize size = SIZES[state.range(0)];
  std::string error;
  for (auto _ : state) {
    auto pdf = LabelPdf(facts, size, error);
    if (!pdf) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(pdf);
  }
  state.SetLabel(LabelSizeText(size));
}
BENCHMARK(BM_LabelPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LabelPdfWritten(benchmark::State& state) {
  const LabelFacts facts = Facts();
  QTemporaryDir folder;
  std::string error;
  for (auto _ : state) {
    const auto pdf = LabelPdf(facts, SIZES[0], error);
    if (!pdf || WriteLabelFile(folder.path(), facts.imei, *pdf) != "written") {
      state.SkipWithError("the label was not written");
    }
  }
  state.SetLabel(LabelSizeText(SIZES[0]));
}
BENCHMARK(BM_LabelPdfWritten)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QElapsedTimer first;
  first.start();
  std::string error;
  if (!corvel::LabelPdf(corvel::Facts(), corvel::SIZES[0], error)) {
    std::fprintf(stderr, "label_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("first label of the process (the font loaded): %.1f ms\n",
              static_cast<double>(first.nsecsElapsed()) / 1e6);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
