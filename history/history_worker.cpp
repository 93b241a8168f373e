#include "history/history_worker.h"

#include <cstdio>

namespace corvel {
namespace {

const QString RECORD_ID = QStringLiteral("id");

}  // namespace

HistoryWorker::HistoryWorker(HistoryPlace where, QString check, HistoryJournal& journalFile,
                             std::string programName, std::atomic<std::size_t>& waitingCount,
                             LiveRows& liveRows)
    : place(std::move(where)),
      keyCheck(std::move(check)),
      journal(journalFile),
      program(std::move(programName)),
      waiting(waitingCount),
      live(liveRows) {}

HistoryOpenResult HistoryWorker::Connect() {
  if (!database) database = std::make_unique<HistoryDatabase>(place);
  HistoryOpenResult opened = database->Opened(HistoryDatabase::Opening::Record);
  if (!opened.Ready()) return opened;
  bool matches = true;
  std::string error;
  if (!database->CheckKey(keyCheck, true, matches, error)) {
    // Not known yet (a database held locked, a connection lost): nothing is written until it is.
    database->Close();
    return {OpenOutcome::Unreachable, error};
  }
  if (!matches) {
    database->Close();
    return {OpenOutcome::Refused, "this history was written with another key (" +
                                      place.Text().toStdString() +
                                      "): its fingerprints and chains would be worthless there"};
  }
  return opened;
}

HistoryOpenResult HistoryWorker::OpenAtStart() {
  HistoryOpenResult opened = Connect();
  if (opened.outcome == OpenOutcome::Refused) {
    database.reset();
    return opened;
  }
  // Left behind by a run that ended before its database took them.
  for (HistoryRecord& record : journal.Unwritten(place.JournalKey())) Queue(std::move(record));
  Flush();
  return opened;
}

void HistoryWorker::Queue(HistoryRecord record) {
  const QString id = record.value(RECORD_ID).toString();
  if (pendingIds.contains(id)) return;
  pendingIds.insert(id);
  pending.push_back(std::move(record));
  ++waiting;
}

void HistoryWorker::Take(HistoryRecord record) {
  Queue(std::move(record));
  // Records that arrive while one write is under way go out with the next one.
  if (flushQueued) return;
  flushQueued = true;
  QMetaObject::invokeMethod(this, &HistoryWorker::Flush, Qt::QueuedConnection);
}

bool HistoryWorker::Connected() {
  if (database && database->IsOpen()) return true;
  const HistoryOpenResult opened = Connect();
  // Reached now, but with another key: said once; the records stay in the journal.
  if (opened.outcome == OpenOutcome::Refused && !toldOfAnotherKey) {
    toldOfAnotherKey = true;
    std::fprintf(stderr, "%s%s\n", program.empty() ? "" : (program + ": ").c_str(),
                 opened.error.c_str());
  }
  return opened.Ready();
}

void HistoryWorker::Flush() {
  flushQueued = false;
  if (pending.empty() || !Connected()) return;
  QStringList written;
  while (!pending.empty()) {
    std::string error;
    if (!database->Insert(pending.front(), error)) {
      database->Close();
      break;
    }
    const QString id = pending.front().value(RECORD_ID).toString();
    written << id;
    pendingIds.remove(id);
    pending.pop_front();
    --waiting;
  }
  journal.MarkWritten(written);
  if (pending.empty()) journal.DropWhenAllWritten();
}

void HistoryWorker::WriteLive(bool atEnd) {
  std::optional<LiveStationRow> station;
  std::map<std::string, LiveSlotState> slotRows;
  {
    const std::lock_guard lock(live.mutex);
    station.swap(live.station);
    slotRows.swap(live.slotRows);
    live.writeQueued = false;
  }
  if (!station && slotRows.empty()) return;
  const bool wasOpen = database && database->IsOpen();
  bool reached = wasOpen;
  // A server that is away is asked again at the station's next sign of life, not at each change.
  const auto now = std::chrono::steady_clock::now();
  if (!wasOpen && (atEnd || now - liveConnectTried >= LIVE_BEAT)) {
    liveConnectTried = now;
    reached = Connected();
  }
  if (reached && !database->HasLiveRows()) return;
  if (reached) {
    std::string error;
    bool failed = station && !database->WriteLive(*station, error);
    if (!failed) station.reset();
    for (auto slot = slotRows.begin(); !failed && slot != slotRows.end();) {
      failed = !database->WriteLive(slot->second, error);
      if (!failed) slot = slotRows.erase(slot);
    }
    if (failed) database->Close();
  }
  {
    // Left for the next time, unless a newer value came meanwhile.
    const std::lock_guard lock(live.mutex);
    if (station && !live.station) live.station = std::move(station);
    for (auto& [name, slot] : slotRows) live.slotRows.try_emplace(name, std::move(slot));
  }
  // The server is back: what waits in the journal need not wait for the next record.
  if (!wasOpen && reached && !pending.empty()) Flush();
}

std::optional<DoneBefore> HistoryWorker::LookUp(const std::string& imei,
                                                const std::string& fingerprint) {
  // Records still waiting count too: the same tracker twice while the database is away.
  for (auto record = pending.rbegin(); record != pending.rend(); ++record) {
    if (record->value(QStringLiteral("imei")).toString().toStdString() == imei &&
        record->value(QStringLiteral("fingerprint")).toString().toStdString() == fingerprint &&
        record->value(QStringLiteral("result")).toString() == QLatin1String("ok")) {
      DoneBefore done;
      done.started = FromUtcText(record->value(QStringLiteral("started")).toString());
      done.station = record->value(QStringLiteral("station")).toString().toStdString();
      const QJsonValue slot = record->value(QStringLiteral("slot"));
      if (slot.isString()) done.slot = slot.toString().toStdString();
      return done;
    }
  }
  if (!Connected()) return std::nullopt;
  std::string error;
  auto done = database->FindDone(imei, fingerprint, error);
  if (!error.empty()) database->Close();
  return done;
}

std::optional<DeviceIdOwner> HistoryWorker::LookUpDeviceId(const std::string& imei,
                                                           const std::string& deviceId) {
  // Records still waiting count too: given at this station while the database is away.
  for (auto record = pending.rbegin(); record != pending.rend(); ++record) {
    const std::string other = record->value(QStringLiteral("imei")).toString().toStdString();
    if (record->value(QStringLiteral("device_id")).toString().toStdString() == deviceId &&
        !other.empty() && other != imei &&
        record->value(QStringLiteral("result")).toString() == QLatin1String("ok")) {
      return DeviceIdOwner{other, FromUtcText(record->value(QStringLiteral("started")).toString()),
                           record->value(QStringLiteral("station")).toString().toStdString()};
    }
  }
  if (!Connected()) return std::nullopt;
  std::string error;
  auto owner = database->FindDeviceIdOwner(imei, deviceId, error);
  if (!error.empty()) database->Close();
  return owner;
}

void HistoryWorker::Shutdown() {
  database.reset();
}

}  // namespace corvel
