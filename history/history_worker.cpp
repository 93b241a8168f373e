#include "history/history_worker.h"

#include <cstdio>

namespace corvel {
namespace {

const QString RECORD_ID = QStringLiteral("id");

}  // namespace

HistoryWorker::HistoryWorker(HistoryPlace where, HistoryJournal& journalFile,
                             std::atomic<std::size_t>& waitingCount)
    : place(std::move(where)), journal(journalFile), waiting(waitingCount) {}

bool HistoryWorker::OpenAtStart(std::string& error) {
  database = std::make_unique<HistoryDatabase>(place);
  if (!database->Open(HistoryDatabase::Opening::CreateIfNew, error)) {
    database.reset();
    return false;
  }
  // Left behind by a run that ended before its database took them.
  for (HistoryRecord& record : journal.Unwritten(place.Text())) Queue(std::move(record));
  Flush();
  return true;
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
  if (!database) database = std::make_unique<HistoryDatabase>(place);
  std::string error;
  return database->Open(HistoryDatabase::Opening::CreateIfNew, error);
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

void HistoryWorker::Shutdown() {
  database.reset();
}

}  // namespace corvel
