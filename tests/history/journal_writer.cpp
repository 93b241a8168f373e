#include "tests/history/journal_writer.h"

#include <QStringList>
#include <cstdio>

#include "history/history_journal.h"

namespace corvel {

bool AppendRecords(const QString& path, const QString& prefix) {
  HistoryJournal journal(path);
  // Every writer links into one station's chain, as processes sharing a journal do.
  ChainLinker linker(ChainKey(QByteArray(32, '\x11')));
  // A record about the size of a real one, so that a write is more than a few bytes.
  const QString padding(600, u'x');
  for (int i = 0; i < JOURNAL_WRITER_RECORDS; ++i) {
    HistoryRecord record{{QStringLiteral("id"), prefix + u'-' + QString::number(i)},
                         {QStringLiteral("reason"), padding}};
    std::string error;
    if (!journal.Append(JOURNAL_WRITER_PLACE, record, &linker, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
  }
  return true;
}

bool IsJournalWriter() {
  return qEnvironmentVariableIsSet(JOURNAL_WRITER_VARIABLE);
}

int RunAsJournalWriter() {
  const QStringList given = qEnvironmentVariable(JOURNAL_WRITER_VARIABLE).split(u'|');
  if (given.size() != 2) return 2;
  return AppendRecords(given[0], given[1]) ? 0 : 1;
}

}  // namespace corvel
