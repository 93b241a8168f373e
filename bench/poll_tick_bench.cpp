// Cost of one poll tick: idle (no reply awaited), and one that reads 200 bytes and dispatches.
#include <benchmark/benchmark.h>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

// Times single PollReply calls on a dialog wired to a headless window and an in-memory port. Each
// benchmark builds its own Bench, whose constructor initialises the dialog and then opens the
// port. The dispatch cases share RunDispatch, which arms an exchange and queues a reply before the
// timed poll.
struct Bench {
  HeadlessWindow window;
  MemoryPort port;
  ConfigDialog dialog{window, port, "corvel-config"};
  Bench() {
    dialog.OnInitDialog();
    dialog.OnOpenCom();
  }
};

// Zero-fills a shorter reply up to RECEIVE_BUFFER_SIZE; resize would cut a longer one.
Bytes PaddedTo200(Bytes reply) {
  reply.resize(RECEIVE_BUFFER_SIZE, 0x00);
  return reply;
}

void BM_IdlePollTick(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.dialog.PollReply();
}
BENCHMARK(BM_IdlePollTick);

void BM_AwaitingTickNothingWaiting(benchmark::State& state) {
  Bench b;
  const auto frame = *EncodeReadInfo();
  for (auto _ : state) {
    // Inside the timed loop, so the result includes starting the exchange.
    b.dialog.BeginExchange(frame, CMD_READ_INFO);
    b.dialog.PollReply();
  }
}
BENCHMARK(BM_AwaitingTickNothingWaiting);

void RunDispatch(benchmark::State& state, const CommandFrame& frame, const Bytes& reply) {
  Bench b;
  for (auto _ : state) {
    state.PauseTiming();
    b.dialog.BeginExchange(frame, frame.Code());
    b.port.QueueInput(reply);
    // Emptied untimed, so log text can't pile up across iterations and skew later ones.
    b.window.SetText(IDC_EDIT_LOG, "");
    state.ResumeTiming();
    b.dialog.PollReply();
  }
  // Checked after the loop, so it reflects the last iteration's exchange.
  if (b.dialog.Exchange().awaitingReply()) state.SkipWithError("reply not dispatched");
}

void BM_Read200BytesDispatchEcho(benchmark::State& state) {
  RunDispatch(state, *EncodeDeviceId("80571924603"),
              PaddedTo200(Reply(CMD_DEVICE_ID, TextBytes("80571924603"))));
}
BENCHMARK(BM_Read200BytesDispatchEcho);

void BM_Read200BytesDispatchWithRefresh(benchmark::State& state) {
  RunDispatch(state, *EncodeApn("cmnet"), PaddedTo200(Reply(CMD_APN)));
}
BENCHMARK(BM_Read200BytesDispatchWithRefresh);

}  // namespace
}  // namespace corvel::testing

BENCHMARK_MAIN();
