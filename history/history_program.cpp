#include "history/history_program.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "history/history_command_line.h"
#include "history/history_listing.h"
#include "history/history_replay.h"

namespace corvel {
namespace {

constexpr int EXIT_USAGE = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvel-history: %s\n", message.c_str());
  return EXIT_USAGE;
}

}  // namespace

int RunHistoryProgram(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const HistoryCommandLine line = ParseHistoryCommandLine(QCoreApplication::arguments());
  switch (line.action) {
    case HistoryCommandLine::Action::Help:
    case HistoryCommandLine::Action::Version:
      std::fputs(line.output.c_str(), stdout);
      return 0;
    case HistoryCommandLine::Action::Refuse:
      std::fputs(line.output.c_str(), stderr);
      return EXIT_USAGE;
    case HistoryCommandLine::Action::List:
      break;
  }
  std::string error;
  const auto place = ParseHistoryPlace(line.db, error);
  if (!place) return Fail(error);
  HistoryDatabase database(*place);
  // Listing never makes a history: a wrong path is reported, not turned into an empty file.
  if (!database.Open(HistoryDatabase::Opening::ExistingOnly, error)) return Fail(error);
  HistoryJournal journal(DefaultHistoryJournalPath());
  ReplayJournal(journal, database);
  std::vector<HistoryRecord> records;
  if (!database.List(line.filter, records, error)) return Fail(error);
  const QByteArray text = FormatRecords(records, line.format, ::isatty(STDOUT_FILENO) == 1);
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  return std::fflush(stdout) == 0 ? 0 : EXIT_USAGE;
}

}  // namespace corvel
