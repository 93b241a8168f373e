// The provisioning history as its users see it: open it, fingerprint what a session sends, ask
// whether a tracker already has those settings, and record each finished session.
//
//   Record ─► linked into the station's chain and journalled (fsynced, on the caller's thread)
//              ─► `journaled` ─► report line
//                  └─► worker thread ─► database ─► written-mark in the journal
//   LookUpDone, LookUpDeviceId ─► worker thread ─► database ─► answer on the caller's thread
//   PublishStation, PublishSlot ─► the latest value of each row ─► worker thread ─► database
//                                   (never journalled, never waited for; Finish marks it stopped)
//
// A database that cannot be reached at the start, or that needs its owner first, does not stop
// the program: records wait in the journal (Notice says why). One that must not be written to
// (not a history, a newer schema, another key) is refused at Open.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "history/history_choice.h"
#include "history/history_journal.h"
#include "history/history_place.h"
#include "history/history_record.h"
#include "history/history_worker.h"
#include "protocol/frame.h"
#include "session/done_before.h"
#include "session/live_state.h"
#include "session/session_history.h"
#include "session/session_record.h"

namespace corvel {

// What the command line chose, and what the program adds to it.
struct HistoryOptions : HistoryChoice {
  HistoryOptions() = default;
  HistoryOptions(const HistoryChoice& chosen, std::string programName)
      : HistoryChoice(chosen), program(std::move(programName)) {}

  std::string program;  // the program's name, which its messages start with ("corvel-station")
  QString journal;      // empty: the default journal (DefaultHistoryJournalPath)
  // Who a device ID was given to before is asked, unless every tracker is to have the same one.
  bool guardDeviceIds = true;
};

// How long the live rows' changes are gathered before the history's thread writes them.
inline constexpr std::chrono::milliseconds LIVE_GATHER{100};

class History final : public QObject, public SessionHistory, public LiveState {
  Q_OBJECT

  struct Made {};

 public:
  // Opens (creating on first use) the history; null with the reason when it cannot be used
  // (the caller exits with status 2 before anything is opened or sent).
  static std::unique_ptr<History> Open(const HistoryOptions& options, std::string& error);

  History(Made, const HistoryOptions& options, HistoryPlace place, QByteArray key);

  ~History() override;

  // Where the records go, as people read it: a file with the platform's own path separators, a
  // postgresql:// string as it is written everywhere.
  QString Place() const {
    return place.kind == HistoryPlace::Kind::Sqlite ? QDir::toNativeSeparators(place.Text())
                                                    : place.Text();
  }
  QString Station() const { return options.station; }
  // Why the database is not written to yet, for one line at the start (the program's name
  // first); none when it is.
  const std::optional<std::string>& Notice() const { return notice; }
  bool SkipDone() const override { return options.skipDone; }
  bool GuardsDeviceIds() const override { return options.guardDeviceIds; }
  // The keyed fingerprint of every frame a session sends after Read Info, the device ID's included.
  std::string Fingerprint(std::span<const CommandFrame> frames) const override;
  // Off the ports' thread: does `imei` already have an `ok` record with this fingerprint?
  // `answer` runs later on the caller's thread.
  void LookUpDone(std::string imei, std::string fingerprint,
                  std::function<void(std::optional<DoneBefore>)> answer) override;
  // Off the ports' thread: was `deviceId` given to an IMEI other than `imei` (an `ok` record)?
  void LookUpDeviceId(std::string imei, std::string deviceId,
                      std::function<void(std::optional<DeviceIdOwner>)> answer) override;
  // One finished session's record, as it is: linked into the station's chain, appended to the
  // local journal (fsynced), then queued for the database. `journaled` runs on the caller's
  // thread once the record is safe in the journal, with its link; the report line is written
  // then.
  void Record(const SessionRecord& record,
              std::function<void(const SessionRecord&)> journaled) override;
  // The station's live rows: handed to the worker, which writes the latest of each when it can.
  // Nothing is published once the history has finished.
  void PublishStation(const LiveStationState& station) override;
  void PublishSlot(const LiveSlotState& slot) override;
  // Records journaled but not yet in the database.
  std::size_t Waiting() const { return waiting.load(); }
  // At the end of a run: gives the database up to `timeout` to take what is queued; a station
  // that published its row is marked stopped first.
  void Finish(std::chrono::milliseconds timeout);

 private:
  HistoryOptions options;
  HistoryPlace place;
  QByteArray key;
  ChainLinker linker;
  HistoryJournal journal;
  std::optional<std::string> notice;
  std::atomic<std::size_t> waiting{0};
  LiveRows live;
  std::optional<LiveStationRow> stationRow;  // the last one published
  bool finished = false;
  QThread thread;
  std::unique_ptr<HistoryWorker> worker;

  // Runs `change` on the rows waiting to be written, and sees that the worker writes them.
  void HandOver(const std::function<void(LiveRows&)>& change);
};

}  // namespace corvel
