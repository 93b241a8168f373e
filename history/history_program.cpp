/*
 * Runs corvel-history from its arguments to its exit code. Once the command line asks for a
 * listing, it opens the history, replays the journal into it and then lists, in that order. A
 * table on a terminal is gathered whole so its columns can be aligned; every other listing passes
 * through one buffer, written out as it fills. Errors go to stderr with exit code 2.
 */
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
// A threshold, not a limit: the buffer is written once it holds 65536 bytes or more, so it may run
// over by part of a row.
constexpr qsizetype WRITE_CHUNK = 1 << 16;

void Write(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvel-history: %s\n", message.c_str());
  return EXIT_USAGE;
}

}  // namespace

int RunHistoryProgram(int argc, char** argv) {
  // Must exist before QCoreApplication::arguments() is called on the next line.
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
  HistoryDatabase database(*place, HistoryDatabase::Use::Listing);
  // Listing never makes a history: a wrong path is reported, not turned into an empty file.
  if (!database.Open(HistoryDatabase::Opening::ExistingOnly, error)) return Fail(error);
  HistoryJournal journal(DefaultHistoryJournalPath());
  // Comes before List, so that records replayed now can appear in this listing.
  ReplayJournal(journal, database);
  const bool everyKey = line.format != HistoryFormat::Table;
  if (line.format == HistoryFormat::Table && ::isatty(STDOUT_FILENO) == 1) {
    // Aligned columns need every row's widths first; the table's rows are small.
    std::vector<HistoryRow> rows;
    const auto keep = [&rows](const HistoryRow& row) { rows.push_back(row); };
    if (!database.List(line.filter, keep, error, everyKey)) return Fail(error);
    Write(FormatRecords(rows, line.format, true));
    // Output may sit in stdio's buffer until here, so a failed flush must change the exit code.
    return std::fflush(stdout) == 0 ? 0 : EXIT_USAGE;
  }
  QByteArray out = FormatHeader(line.format);
  const auto write = [&out, &line](const HistoryRow& row) {
    AppendRow(out, row, line.format);
    if (out.size() >= WRITE_CHUNK) {
      Write(out);
      out.clear();
    }
  };
  // Rows may already be on stdout when this fails; the exit code is then what tells a script that
  // the listing is cut short.
  if (!database.List(line.filter, write, error, everyKey)) return Fail(error);
  // Writes what stayed below the threshold, such as a short listing or the header alone.
  Write(out);
  return std::fflush(stdout) == 0 ? 0 : EXIT_USAGE;
}

}  // namespace corvel
