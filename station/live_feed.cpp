/*
 * Turns slot state changes into rows for the LiveState it was given. The station's own row is kept
 * as a member: Started and StampChanged edit that copy, and Beat publishes it as it stands, on the
 * timer or right after an edit. SlotChanged builds a fresh row per call and takes the station name
 * from the same copy, so a slot row carries the name of the latest stamp.
 */
#include "station/live_feed.h"

namespace corvel {
namespace {

// A default-constructed time point means "not begun"; as nullopt it cannot show up in a row as the
// clock's epoch.
std::optional<std::chrono::system_clock::time_point> Known(
    std::chrono::system_clock::time_point at) {
  if (at == std::chrono::system_clock::time_point{}) return std::nullopt;
  return at;
}

LiveSlotPhase PhaseOf(SlotPhase phase) {
  switch (phase) {
    case SlotPhase::Empty:
      return LiveSlotPhase::Empty;
    case SlotPhase::Waiting:
    case SlotPhase::Running:
      return LiveSlotPhase::Working;
    case SlotPhase::Configured:
      return LiveSlotPhase::Configured;
    case SlotPhase::Failed:
      return LiveSlotPhase::Failed;
    case SlotPhase::Skipped:
      return LiveSlotPhase::Skipped;
  }
  return LiveSlotPhase::Empty;
}

}  // namespace

LiveFeed::LiveFeed(LiveState& state, std::chrono::milliseconds period, QObject* parent)
    : QObject(parent), live(state) {
  beat.setInterval(period);
  connect(&beat, &QTimer::timeout, this, &LiveFeed::Beat);
}

void LiveFeed::Started(const RecordStamp& stamp) {
  // Set before StampChanged, which publishes the row at once; the timer's first beat comes a whole
  // period later.
  station.started = std::chrono::system_clock::now();
  StampChanged(stamp);
  beat.start();
}

void LiveFeed::StampChanged(const RecordStamp& stamp) {
  station.station = stamp.station;
  station.profile = stamp.profile;
  station.operatorName = stamp.operatorName;
  Beat();
}

void LiveFeed::Beat() {
  live.PublishStation(station);
}

void LiveFeed::SlotChanged(const SlotState& state) {
  LiveSlotState row;
  row.station = station.station;
  row.slot = state.slot;
  row.phase = PhaseOf(state.phase);
  if (row.phase != LiveSlotPhase::Empty) {
    if (!state.port.empty()) row.port = state.port;
    row.imei = state.imei;
    row.sessionStarted = Known(state.started);
  }
  if (row.phase == LiveSlotPhase::Working && !state.step.empty()) {
    row.step = state.step;
    row.stepStarted = Known(state.stepStarted);
  }
  if (row.phase == LiveSlotPhase::Configured || row.phase == LiveSlotPhase::Failed ||
      row.phase == LiveSlotPhase::Skipped) {
    // Kept outside the row, so later rows still carry it: after Failed and an unplug the row's
    // phase is Empty while its lastOutcome stays Failed, until the next outcome replaces it.
    lastOutcome[state.slot] = {row.phase, state.reason};
  }
  if (const auto last = lastOutcome.find(state.slot); last != lastOutcome.end()) {
    row.lastOutcome = last->second.phase;
    if (!last->second.reason.empty()) row.lastReason = last->second.reason;
  }
  live.PublishSlot(row);
}

}  // namespace corvel
