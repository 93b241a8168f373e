// A writer of the journal for the lock's test: the test program run again as a process of its own
// (JOURNAL_WRITER_VARIABLE set to "PATH|PREFIX") appends as a thread of the test does.
#pragma once

#include <QString>

namespace corvel {

inline constexpr auto JOURNAL_WRITER_VARIABLE = "CORVEL_JOURNAL_WRITER";
inline constexpr int JOURNAL_WRITER_RECORDS = 150;
inline const QString JOURNAL_WRITER_PLACE = QStringLiteral("/writers.sqlite");

// Appends JOURNAL_WRITER_RECORDS records with ids PREFIX-0, PREFIX-1, ..., each linked into the
// one chain of the station "writers"; false when one fails.
bool AppendRecords(const QString& path, const QString& prefix);

// This process was started as such a writer.
bool IsJournalWriter();
// Appends as JOURNAL_WRITER_VARIABLE says; the exit status.
int RunAsJournalWriter();

}  // namespace corvel
