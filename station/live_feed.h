// The station's live state as a board reads it: its own row, published when it starts, when the
// operator changes and every LIVE_BEAT as a sign of life, and a row per slot at each change of
// phase or step, with the slot's last outcome kept once the tracker is gone. Publishing costs the
// station's thread only the hand-over: the history writes the rows on its own thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <map>
#include <string>

#include "session/live_state.h"
#include "session/session_record.h"
#include "station/slot_state.h"

namespace corvel {

class LiveFeed final : public QObject {
  Q_OBJECT

 public:
  LiveFeed(LiveState& live, std::chrono::milliseconds beat, QObject* parent = nullptr);

  // The station began watching.
  void Started(const RecordStamp& stamp);
  // Another operator (or profile) from now on.
  void StampChanged(const RecordStamp& stamp);
  void SlotChanged(const SlotState& state);

 private:
  void Beat();

  LiveState& live;
  QTimer beat;
  LiveStationState station;
  struct Outcome {
    LiveSlotPhase phase;
    std::string reason;
  };
  std::map<std::string, Outcome> lastOutcome;  // by slot
};

}  // namespace corvel
