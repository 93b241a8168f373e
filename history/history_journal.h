// The local journal: every record lands here, fsynced, before its report line is written, and
// gets a written-mark once its database has it. One JSON object a line:
//   {"db":"<place>","record":{...}}     a record for the database named by its place
//   {"written":"<id>"}                  that record is in its database
// Every access holds an exclusive lock on the file, so processes and threads never interleave
// lines or read half-written ones; the lock is held for the file's work only, never while a
// database is asked. A last line without its line feed (a write cut short) is ignored. Once
// every record is marked, the file is emptied.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "history/history_record.h"

namespace corvel {

class HistoryJournal {
 public:
  explicit HistoryJournal(QString path) : path(std::move(path)) {}

  // Appends and fsyncs the record; false with the reason when it is not safe on disk.
  bool Append(const QString& place, const HistoryRecord& record, std::string& error);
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
