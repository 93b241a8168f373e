#include "history/history.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>

#include "corvel/build_settings.h"
#include "history/history_chain.h"
#include "history/history_key.h"
#include "history/history_worker.h"

namespace corvel {

std::unique_ptr<History> History::Open(const HistoryOptions& given, std::string& error) {
  HistoryOptions options = given;
  auto place = ParseHistoryPlace(options.db, error);
  if (!place) return nullptr;
  if (const auto warning = UnverifiedServerWarning(*place)) {
    std::fprintf(stderr, "%s: warning: %s\n", options.program.c_str(), warning->c_str());
  }
  options.station = StationName(options);
  if (options.keyFile.isEmpty()) options.keyFile = DefaultHistoryKeyPath();
  if (options.journal.isEmpty()) options.journal = DefaultHistoryJournalPath();
  auto key = LoadHistoryKey(options.keyFile, error);
  if (!key) return nullptr;
  // Qt SQL's drivers are found here, on the thread that opens the history, not first by the
  // worker: under Wine a program whose driver plugins were first loaded by a thread that ended
  // before it did never finished exiting.
  QSqlDatabase::drivers();
  auto history = std::make_unique<History>(Made{}, options, *place, *key);
  HistoryOpenResult opened;
  HistoryWorker* worker = history->worker.get();
  QMetaObject::invokeMethod(
      worker, [worker, &opened] { opened = worker->OpenAtStart(); }, Qt::BlockingQueuedConnection);
  switch (opened.outcome) {
    case OpenOutcome::Ready:
      if (!opened.notice.empty()) history->notice = opened.notice;
      break;
    case OpenOutcome::Refused:
      error = opened.error;
      return nullptr;
    case OpenOutcome::Unreachable:
    case OpenOutcome::NeedsOwner:
      history->notice = opened.error + "; its records wait in the journal";
      break;
  }
  return history;
}

History::History(Made, const HistoryOptions& given, HistoryPlace where, QByteArray keyBytes)
    : options(given),
      place(std::move(where)),
      key(std::move(keyBytes)),
      linker(ChainKey(key)),
      journal(options.journal),
      worker(std::make_unique<HistoryWorker>(place, KeyCheckValue(ChainKey(key)), journal,
                                             options.program, waiting, live)) {
  worker->moveToThread(&thread);
  // The connection is dropped on its own thread, as the thread ends.
  HistoryWorker* own = worker.get();
  connect(
      &thread, &QThread::finished, own, [own] { own->Shutdown(); }, Qt::DirectConnection);
  thread.start();
}

History::~History() {
  thread.quit();
  thread.wait();
}

std::string History::Fingerprint(std::span<const CommandFrame> frames) const {
  return FrameFingerprint(key, frames);
}

void History::LookUpDone(std::string imei, std::string fingerprint,
                         std::function<void(std::optional<DoneBefore>)> answer) {
  HistoryWorker* own = worker.get();
  QMetaObject::invokeMethod(
      own, [this, own, imei = std::move(imei), fingerprint = std::move(fingerprint),
            answer = std::move(answer)] {
        auto done = own->LookUp(imei, fingerprint);
        // Back on the caller's thread; dropped when the history has gone meanwhile.
        QMetaObject::invokeMethod(
            this, [answer, done] { answer(done); }, Qt::QueuedConnection);
      });
}

void History::LookUpDeviceId(std::string imei, std::string deviceId,
                             std::function<void(std::optional<DeviceIdOwner>)> answer) {
  HistoryWorker* own = worker.get();
  QMetaObject::invokeMethod(own, [this, own, imei = std::move(imei), deviceId = std::move(deviceId),
                                  answer = std::move(answer)] {
    auto owner = own->LookUpDeviceId(imei, deviceId);
    QMetaObject::invokeMethod(
        this, [answer, owner] { answer(owner); }, Qt::QueuedConnection);
  });
}

void History::Record(const SessionRecord& session,
                     std::function<void(const SessionRecord&)> journaled) {
  HistoryRecord record = RecordObject(session);
  std::string error;
  if (!journal.Append(place.JournalKey(), record, &linker, error)) {
    // Provisioning goes on; this record reaches the database only if this process lives on.
    const std::string program = options.program.empty() ? std::string() : options.program + ": ";
    std::fprintf(stderr, "%s%s\n", program.c_str(), error.c_str());
  }
  if (journaled) {
    SessionRecord kept = session;
    kept.link = ChainLink{record.value(QStringLiteral("chain_id")).toString().toStdString(),
                          record.value(QStringLiteral("seq")).toInteger(),
                          record.value(QStringLiteral("chain")).toString().toStdString()};
    journaled(kept);
  }
  HistoryWorker* own = worker.get();
  QMetaObject::invokeMethod(
      own, [own, record = std::move(record)]() mutable { own->Take(std::move(record)); });
}

void History::PublishStation(const LiveStationState& station) {
  if (finished) return;
  if (!stationRow) {
    stationRow.emplace();
    stationRow->host = QSysInfo::machineHostName().toStdString();
    stationRow->program = options.program;
    stationRow->version = std::string(build_settings::VERSION);
  }
  stationRow->state = station;
  HandOver([this](LiveRows& rows) { rows.station = stationRow; });
}

void History::PublishSlot(const LiveSlotState& slot) {
  if (finished) return;
  HandOver([&slot](LiveRows& rows) { rows.slotRows.insert_or_assign(slot.slot, slot); });
}

void History::HandOver(const std::function<void(LiveRows&)>& change) {
  {
    const std::lock_guard lock(live.mutex);
    change(live);
    if (live.writeQueued) return;
    live.writeQueued = true;
  }
  // A moment's changes go out together, each row once, as its latest value: a tracker's steps
  // follow each other faster than a board is read.
  HistoryWorker* own = worker.get();
  QTimer::singleShot(LIVE_GATHER, own, [own] { own->WriteLive(); });
}

void History::Finish(std::chrono::milliseconds timeout) {
  if (stationRow && !finished) {
    stationRow->stopped = true;
    const std::lock_guard lock(live.mutex);
    live.station = stationRow;
  }
  finished = true;
  // Shared: a flush still running after the time-out releases it when it ends.
  auto flushed = std::make_shared<QSemaphore>();
  HistoryWorker* own = worker.get();
  QMetaObject::invokeMethod(own, [own, flushed] {
    own->WriteLive(true);
    own->Flush();
    flushed->release();
  });
  flushed->tryAcquire(1, static_cast<int>(timeout.count()));
}

}  // namespace corvel
