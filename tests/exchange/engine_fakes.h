// A front end for the exchange engine with nothing behind it: a line that records what is
// written and hands out what a test queued, and outcomes written down as the window would log
// them. No window needed.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "exchange/exchange_engine.h"

namespace corvel::testing {

using Bytes = std::vector<std::uint8_t>;

class RecordingLine : public ExchangeLine {
 public:
  void Write(std::span<const std::uint8_t> bytes) override {
    writes.emplace_back(bytes.begin(), bytes.end());
    if (onWrite) onWrite();
  }
  std::size_t Read(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min(out.size(), input.size());
    std::copy_n(input.begin(), n, out.begin());
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  bool IsOpen() const override { return true; }
  void Queue(const Bytes& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }

  std::vector<Bytes> writes;
  std::deque<std::uint8_t> input;
  std::function<void()> onWrite;
};

// "refresh", the log lines, and "gave up", in the order the engine reported them.
class RecordingOutcomes : public ExchangeOutcomes {
 public:
  void Answered(const Answer& answer) override {
    if (answer.refreshAround) calls.push_back("refresh");
    if (!answer.line.empty()) calls.emplace_back(answer.line);
    if (answer.refreshAround) calls.push_back("refresh");
    answered.push_back(answer.code);
    if (onAnswered) onAnswered(answer);
  }
  void ImeiReported(std::string_view imei) override {
    calls.push_back("IMEI:" + std::string(imei));
  }
  void GaveUp() override { calls.emplace_back(GIVE_UP_LINE); }

  std::vector<std::string> calls;
  std::vector<std::uint8_t> answered;
  std::function<void(const Answer&)> onAnswered;
};

class FixedEcho : public EchoSource {
 public:
  EchoValues Echo() const override { return values; }
  EchoValues values{"80571924603", {10, 0, 0, 1}, 9903, 60, 0};
};

inline Bytes ReplyBytes(std::uint8_t code, const Bytes& payload = {}) {
  const auto frame = BuildFrame(REPLY_START_1, REPLY_START_2, code, payload);
  return {frame->View().begin(), frame->View().end()};
}

inline Bytes FrameBytes(const CommandFrame& frame) {
  return {frame.View().begin(), frame.View().end()};
}

}  // namespace corvel::testing
