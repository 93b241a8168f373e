// A ConfigDialog on the headless window with a memory port, initialised as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_dialog.h"
#include "tests/support/headless_window.h"
#include "tests/support/log_lines.h"
#include "tests/support/memory_port.h"
#include "tests/support/tracker_line.h"

namespace corvel::testing {

inline constexpr std::string_view APP_NAME = "corvel-config";

// Bytes from a list of values, for frames written out in tests.
inline Bytes Hex(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// A reply as the tracker sends it: 55 AA L code payload sum.
Bytes Reply(std::uint8_t code, const Bytes& payload = {});
Bytes TextBytes(std::string_view text);

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window.SetTimerSink([this](TimerId id) { dialog.OnTimer(id); });
    dialog.OnInitDialog();
  }

  // A click as the operator makes it: nothing happens on a disabled or hidden control.
  void Click(ControlId id) {
    const auto& c = window.Control(id);
    if (c.enabled && c.visible) dialog.OnClicked(id);
  }
  void OpenPort() { Click(IDC_BTN_OPEN_COM); }
  // Advances the virtual clock by whole poll periods.
  void PollTicks(int count) { window.Advance(POLL_PERIOD * count); }
  std::vector<std::string> Log() const { return SplitLog(window.GetText(IDC_EDIT_LOG)); }
  std::string LastLogLine() const {
    const auto lines = Log();
    return lines.empty() ? std::string{} : lines.back();
  }
  // The tracker answers every write with `reply` (queued at once).
  void AnswerEveryWriteWith(const Bytes& reply) {
    port.onWrite = [this, reply](const Bytes&) { port.QueueInput(reply); };
  }
  // The emulator's tracker answers every frame, with the faults, delays and hang-ups set on it
  // played out on the window's virtual clock.
  void AnswerLikeATracker() { ConnectTracker(port, tracker, window); }

  HeadlessWindow window;
  MemoryPort port;
  sim::TrackerDevice tracker;
  ConfigDialog dialog{window, port, std::string(APP_NAME)};
};

}  // namespace corvel::testing
