#include "station/station.h"

#include <QDir>
#include <QTimer>

#include "profile/settings_groups.h"
#include "session/port_run.h"
#include "session/progress_text.h"
#include "session/report_json.h"
#include "station/adapter_watch.h"
#include "station/live_feed.h"
#include "station/open_retry.h"

#ifndef _WIN32
#include "station/folder_watch.h"
#endif

namespace corvel {
namespace {

constexpr std::string_view READ_INFO = "read_info";
constexpr std::string_view INTERRUPTED = "interrupted";

// The system's USB serial adapters (udev on Linux, the registry's serial-device map on Windows),
// or the entries of a watched folder (Linux only); none, with the reason, when there is no such
// watch here.
std::unique_ptr<SlotWatch> WatchFor(const QString& watchDir, std::string& error) {
#ifdef _WIN32
  if (!watchDir.isEmpty()) {
    error =
        "a watched folder is not supported on Windows: trackers are seen as their USB serial "
        "adapters appear";
    return nullptr;
  }
  return SystemAdapterWatch();
#else
  (void)error;
  if (watchDir.isEmpty()) return SystemAdapterWatch();
  return std::make_unique<FolderWatch>(watchDir);
#endif
}

}  // namespace

struct Station::Slot {
  SlotState state;
  PortRun* run = nullptr;        // a child of the station while its session runs
  bool sessionOpen = false;      // appeared and not yet reported (running, or its open retried)
  bool pending = false;          // plugged while paused: starts on resume
  std::uint64_t generation = 0;  // one per appearance: a late timer or run of an older one is idle
  std::chrono::milliseconds appearedAt{0};
  std::optional<SessionRecord> unopened;  // the last try's, while its open is tried again
};

Station::Station(StationPlan stationPlan, QObject* parent)
    : QObject(parent), plan(std::move(stationPlan)) {}

Station::~Station() {
  // The runs are children, deleted after the slots their callbacks point into: silence them.
  for (auto& [name, slot] : bySlot) {
    if (slot->run == nullptr) continue;
    slot->run->onFinished = nullptr;
    slot->run->onStepFinished = nullptr;
  }
}

bool Station::Start(std::string& error) {
  clock.start();
  if (!plan.traceDir.isEmpty() && !QDir(plan.traceDir).mkpath(QStringLiteral("."))) {
    error = "cannot make the trace folder " + plan.traceDir.toStdString();
    return false;
  }
  watch = WatchFor(plan.watchDir, error);
  if (!watch) return false;
  if (plan.live && !feed) {
    feed = std::make_unique<LiveFeed>(*plan.live, plan.liveBeat);
    feed->Started(plan.stamp);
  }
  watch->onPlugged = [this](const PluggedEntry& entry) { Plugged(entry); };
  watch->onUnplugged = [this](const std::string& name) { Unplugged(name); };
  watch->onNotice = [this](const std::string& line) { Notice(line); };
  watch->onLost = [this](const std::string& reason) { WatchLost(reason); };
  return watch->Start(plan.includePresent, error);
}

std::size_t Station::Running() const {
  std::size_t running = 0;
  for (const auto& [name, slot] : bySlot) running += slot->sessionOpen ? 1 : 0;
  return running;
}

void Station::SetPaused(bool pause) {
  paused = pause;
  if (paused) return;
  for (auto& [name, slot] : bySlot) {
    if (!slot->pending) continue;
    slot->pending = false;
    Begin(*slot);
  }
}

void Station::SetRecordStamp(RecordStamp stamp) {
  plan.stamp = std::move(stamp);
  if (feed) feed->StampChanged(plan.stamp);
}

void Station::SetSocketNames(SocketNames names) {
  plan.sockets = std::move(names);
}

void Station::SetLeavingPlugsAlone(bool leave) {
  leavingPlugsAlone = leave;
}

void Station::Interrupt() {
  for (auto& [name, slot] : bySlot) EndSession(*slot, std::string(INTERRUPTED));
}

void Station::EndSession(Slot& slot, const std::string& reason) {
  if (!slot.sessionOpen) return;
  if (slot.run != nullptr) {
    slot.run->Abort(reason);
  } else {
    EndUnopened(slot, reason);
  }
}

void Station::Plugged(const PluggedEntry& plugged) {
  // The watch names a slot by its place; the operator's label, if any, is its name from here on,
  // kept until the unplug even if the labels change meanwhile.
  Unplugged(plugged.slot);
  if (leavingPlugsAlone) return;
  PluggedEntry entry = plugged;
  entry.slot = plan.sockets.LabelOf(plugged.slot).value_or(plugged.slot);
  nameAt[plugged.slot] = entry.slot;
  // A watch reports the unplug first; should it not, the tracker gone from the slot is lost.
  if (const auto found = bySlot.find(entry.slot); found != bySlot.end()) {
    EndSession(*found->second, std::string(LINE_LOST));
  }
  if (const auto owner = book.Plugged(entry.slot, entry.deviceKey)) {
    Notice(entry.slot + ": the same device as " + *owner + " (" + entry.device + "); left alone");
    return;
  }
  auto& held = bySlot[entry.slot];
  if (!held) held = std::make_unique<Slot>();
  Slot& slot = *held;
  ++slot.generation;
  slot.state = SlotState{};
  slot.state.slot = entry.slot;
  slot.state.port = entry.device;
  slot.state.stepCount = StepNames().size();
  slot.appearedAt = std::chrono::milliseconds(clock.elapsed());
  if (paused) {
    slot.pending = true;
    slot.state.phase = SlotPhase::Waiting;
    Changed(slot);
    return;
  }
  Begin(slot);
}

void Station::Begin(Slot& slot) {
  slot.sessionOpen = true;
  slot.state.started = std::chrono::system_clock::now();
  slot.appearedAt = std::chrono::milliseconds(clock.elapsed());
  TryOpen(slot);
}

void Station::TryOpen(Slot& slot) {
  auto* run =
      new PortRun(slot.state.port, plan.steps, plan.deviceIdFor, clock, OpenTrace(slot), this);
  run->SetSlot(slot.state.slot);
  run->SetStamp(plan.stamp);
  if (plan.history) {
    // An open that is tried again is not a session of its own: the station records the one
    // that finally failed (Report), PortRun every session that opened.
    run->RecordOpenFailures(false);
    run->UseHistory(plan.history);
    const std::string name = slot.state.slot;
    run->onDoneBefore = [this, name](const DoneBefore& done) {
      if (onDoneBefore) onDoneBefore(name, done);
    };
    run->onDeviceIdCheckSkipped = [this, name] {
      if (onDeviceIdCheckSkipped) onDeviceIdCheckSkipped(name);
    };
  }
  const std::uint64_t generation = slot.generation;
  run->onStepFinished = [this, &slot, generation](const StepReport& step) {
    if (slot.generation == generation) StepFinished(slot, step);
  };
  run->onFinished = [this, &slot, generation, run](const SessionRecord& finished) {
    run->deleteLater();
    if (slot.generation != generation || slot.run != run) return;
    slot.run = nullptr;
    RunFinished(slot, finished);
  };
  slot.run = run;
  slot.state.phase = SlotPhase::Running;
  slot.state.step = std::string(READ_INFO);
  slot.state.stepStarted = std::chrono::system_clock::now();
  Changed(slot);
  // Every try belongs to the session that began when the tracker was plugged (or resumed).
  run->Start(slot.state.started);
}

void Station::RunFinished(Slot& slot, SessionRecord finished) {
  const auto since = std::chrono::milliseconds(clock.elapsed()) - slot.appearedAt;
  if (NeverOpened(finished.report)) {
    // The session's time is since the tracker appeared, every try included.
    finished.report.ms = since;
    if (const auto wait = NextOpenTry(since)) {
      // Not ready yet (udev still setting it up, a modem manager probing it): try again soon.
      slot.unopened = std::move(finished);
      slot.state.phase = SlotPhase::Waiting;
      Changed(slot);
      const std::uint64_t generation = slot.generation;
      const std::string name = slot.state.slot;
      QTimer::singleShot(*wait, this, [this, name, generation] {
        const auto found = bySlot.find(name);
        if (found == bySlot.end()) return;
        Slot& retried = *found->second;
        if (retried.generation != generation || !retried.sessionOpen || retried.run) return;
        TryOpen(retried);
      });
      return;
    }
  }
  Report(slot, std::move(finished));
}

void Station::StepFinished(Slot& slot, const StepReport& step) {
  const auto names = StepNames();
  ++slot.state.stepsDone;
  if (step.step == READ_INFO && step.ok && slot.run != nullptr) {
    slot.state.imei = slot.run->Report().imei;
    if (plan.deviceIdFor && slot.state.imei) {
      slot.state.deviceId = plan.deviceIdFor(*slot.state.imei);
    }
  }
  slot.state.step =
      step.ok && slot.state.stepsDone < names.size() ? names[slot.state.stepsDone] : std::string{};
  slot.state.stepStarted = std::chrono::system_clock::now();
  slot.state.ms = std::chrono::milliseconds(clock.elapsed()) - slot.appearedAt;
  Changed(slot);
  if (onStepFinished) onStepFinished(slot.state.slot, step);
}

void Station::Unplugged(const std::string& place) {
  const auto named = nameAt.find(place);
  if (named == nameAt.end()) return;
  const std::string name = named->second;
  nameAt.erase(named);
  if (!book.Unplugged(name)) return;
  const auto found = bySlot.find(name);
  if (found == bySlot.end()) return;
  Slot& slot = *found->second;
  EndSession(slot, std::string(LINE_LOST));
  ++slot.generation;
  slot.pending = false;
  slot.sessionOpen = false;
  slot.state = SlotState{};
  slot.state.slot = name;
  Changed(slot);
}

void Station::EndUnopened(Slot& slot, const std::string& reason) {
  // The record of the last try, which failed at open, ends for `reason` instead. (A session
  // whose open is tried again always has it: EndSession comes here only between the tries.)
  Q_ASSERT(slot.unopened);
  SessionRecord record = std::move(*slot.unopened);
  slot.unopened.reset();
  record.report.reason = reason;
  record.report.ms = std::chrono::milliseconds(clock.elapsed()) - slot.appearedAt;
  Report(slot, std::move(record));
}

void Station::Report(Slot& slot, SessionRecord record) {
  slot.sessionOpen = false;
  slot.unopened.reset();
  // Its PortRun has recorded a session that opened; one that never did is recorded here.
  if (plan.history && NeverOpened(record.report)) {
    // Journalled before Record returns: what follows reports the record with its link.
    plan.history->Record(record, [&record](const SessionRecord& kept) { record = kept; });
  }
  const TrackerReport& report = record.report;
  slot.state.phase = !report.ok       ? SlotPhase::Failed
                     : report.skipped ? SlotPhase::Skipped
                                      : SlotPhase::Configured;
  slot.state.imei = report.imei;
  slot.state.failedStep = report.failedStep;
  slot.state.reason = report.reason;
  slot.state.ms = report.ms;
  slot.state.step.clear();
  Changed(slot);
  if (onSessionFinished) onSessionFinished(record);
}

void Station::WatchLost(const std::string& reason) {
  if (onWatchLost) onWatchLost(reason);
}

void Station::Changed(const Slot& slot) const {
  if (feed) feed->SlotChanged(slot.state);
  if (onSlotChanged) onSlotChanged(slot.state);
}

void Station::Notice(const std::string& line) const {
  if (onNotice) onNotice(line);
}

std::unique_ptr<QFile> Station::OpenTrace(const Slot& slot) {
  if (plan.traceDir.isEmpty()) return nullptr;
  // One file per session, named by its slot and start: a retried open rewrites its own.
  const std::string name = TraceFileName(slot.state.slot + "-" + UtcTimeText(slot.state.started));
  auto file = std::make_unique<QFile>(QDir(plan.traceDir).filePath(QString::fromStdString(name)));
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    Notice("cannot write the trace " + file->fileName().toStdString() + ": " +
           file->errorString().toStdString());
    return nullptr;
  }
  return file;
}

std::vector<std::string> Station::StepNames() const {
  std::vector<std::string> names{std::string(READ_INFO)};
  if (plan.deviceIdFor) names.emplace_back(RowOf(SettingsGroup::DeviceId).stepName);
  for (const ProfileStep& step : plan.steps) names.emplace_back(step.name);
  return names;
}

}  // namespace corvel
