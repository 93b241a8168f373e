// The reply finder on the inputs that cost it most: no start byte in 200 bytes (a full scan),
// and a start byte first with the largest length (a full copy and a 196-byte sum).
#include <benchmark/benchmark.h>

#include <array>

#include "protocol/frame.h"

namespace corvel {
namespace {

void BM_FindReplyNoStartByte(benchmark::State& state) {
  std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> bytes{};
  bytes.fill(0x17);
  for (auto _ : state) benchmark::DoNotOptimize(FindReplyFrame(bytes));
}
BENCHMARK(BM_FindReplyNoStartByte);

void BM_FindReplyLargestFrame(benchmark::State& state) {
  std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> bytes{};
  bytes.fill(0x01);
  bytes[0] = REPLY_START_1;
  bytes[1] = REPLY_START_2;
  bytes[2] = static_cast<std::uint8_t>(LENGTH_MAX);
  bytes[RECEIVE_BUFFER_SIZE - 1] = FrameChecksum(std::span(bytes).subspan(2, LENGTH_MAX + 1));
  if (!FindReplyFrame(bytes)) state.SkipWithError("no frame");
  for (auto _ : state) benchmark::DoNotOptimize(FindReplyFrame(bytes));
}
BENCHMARK(BM_FindReplyLargestFrame);

}  // namespace
}  // namespace corvel

BENCHMARK_MAIN();
