// A whole poll tick fed arbitrary bytes while each kind of reply is awaited. The first input
// byte picks the command whose reply is awaited; the rest is what the tracker's side of the line
// held.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/config_dialog.h"
#include "tests/support/headless_window.h"
#include "tests/support/memory_port.h"

namespace {

// One window for the whole run; each input begins a new exchange on an emptied line, as the
// command with that code would after it wrote its frame.
struct Window {
  corvel::testing::HeadlessWindow window;
  corvel::testing::MemoryPort port;
  corvel::ConfigDialog dialog{window, port, "corvel-config"};
  std::array<corvel::CommandFrame, 14> frames;
  Window() {
    dialog.OnInitDialog();
    dialog.OnOpenCom();
    dialog.serverIp = {203, 0, 113, 10};
    frames = {*corvel::EncodeDeviceId(dialog.deviceId),
              *corvel::EncodeServerAddr(dialog.serverIp, dialog.serverPort),
              *corvel::EncodeDataInterval(dialog.dataInterval, dialog.startTime),
              *corvel::EncodeReadInfo(),
              *corvel::EncodeApn("cmnet"),
              *corvel::EncodeGprsLogin("user", "pass"),
              *corvel::EncodeProtocol(true),
              *corvel::EncodeTimeZone(8.0f),
              *corvel::EncodeDevicePassword("123456"),
              *corvel::EncodeAuthNumber(0, "1"),
              *corvel::EncodeAuthNumber(1, "2"),
              *corvel::EncodeAuthNumber(2, "3"),
              *corvel::EncodeDns("dns.example", 53),
              *corvel::EncodeMonitorMode(corvel::MonitorMode::All)};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static Window w;
  auto& [window, port, dialog, frames] = w;
  port.DiscardInput();
  port.ClearWrites();
  window.SetText(corvel::IDC_EDIT_LOG, "");

  const auto& frame = w.frames[data[0] % w.frames.size()];
  dialog.BeginExchange(frame, frame.bytes[3]);
  port.QueueInput(corvel::testing::Bytes(data + 1, data + size));
  // Tick until the line is drained or the exchange has ended; every tick reads at most 200 bytes.
  const std::size_t maxTicks = size / corvel::RECEIVE_BUFFER_SIZE + 1;
  for (std::size_t tick = 0; tick < maxTicks && dialog.Exchange().awaitingReply(); ++tick) {
    dialog.PollReply();
  }
  if (dialog.Exchange().awaitingReply() && port.Queued() != 0) std::abort();  // a tick lost bytes
  if (dialog.Exchange().lastFrameLength > corvel::FRAME_MAX) std::abort();
  return 0;
}
