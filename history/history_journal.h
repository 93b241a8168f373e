// The local journal: every record lands here, fsynced, before its report line is written, and
// gets a written-mark once its database has it. One JSON object a line:
//   {"db":"<place>","record":{...}}     a record for the database named by its place
//   {"written":"<id>"}                  that record is in its database
//   {"head":{"db":..,"station":..,"chain_id":..,"seq":..,"chain":..}}
//                                       the last link of a station's chain in that database
// A record is linked into its station's chain as it is appended, under the lock: the head is the
// last link the journal holds for that place and station, so processes sharing one journal extend
// one chain. Every access holds an exclusive lock on the file, so processes and threads never
// interleave lines or read half-written ones; the lock is held for the file's work only, never
// while a database is asked. A last line without its line feed (a write cut short) is ignored.
// Once every record is marked, the file is emptied down to the heads of its chains.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "history/history_chain.h"
#include "history/history_record.h"

namespace corvel {

// The last link of one station's chain, as the journal keeps it.
struct JournalHead {
  QString station;
  ChainLink link;
};

class HistoryJournal {
 public:
  explicit HistoryJournal(QString path) : path(std::move(path)) {}

  // Links the record into its station's chain (with a linker), appends and fsyncs it; false with
  // the reason when it is not safe on disk (the record is linked all the same).
  bool Append(const QString& place, HistoryRecord& record, ChainLinker* linker, std::string& error);
  // The last link of each station's chain in `place` that its database should hold: of a record
  // written there, or a head line; a record still waiting does not count.
  std::vector<JournalHead> Heads(const QString& place) const;
  // Records that are in their database now (no fsync: a lost mark only repeats a write, which
  // the id makes harmless).
  void MarkWritten(const QStringList& ids);
  // The records for `place` without a written-mark, oldest first.
  std::vector<HistoryRecord> Unwritten(const QString& place) const;
  // Empties the file when every record in it is marked.
  void DropWhenAllWritten();

  const QString& Path() const { return path; }

 private:
  QString path;
};

}  // namespace corvel
