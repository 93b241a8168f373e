// The label gate (session/label_gate.h) on the event loop: its own clock, and a single-shot timer
// armed for the next report whose wait runs out.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "session/label_gate.h"

namespace corvel {

class TimedLabelGate final : public QObject {
  Q_OBJECT

 public:
  // `wait`: LABEL_WAIT but in the tests that wait for it to run out.
  explicit TimedLabelGate(std::chrono::milliseconds wait = LABEL_WAIT, QObject* parent = nullptr);

  void Hold(const SessionRecord& record, TrackerLabels* labels);
  void Interrupt();
  std::size_t Held() const { return gate.Held(); }

  std::function<void(const SessionRecord&, const std::optional<std::string>& label)> onReleased;

 private:
  LabelGate::Instant Now() const;
  void Arm();

  LabelGate gate;
  QElapsedTimer clock;
  QTimer deadline{this};
};

}  // namespace corvel
