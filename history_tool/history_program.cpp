#include "history_tool/history_program.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string_view>

#include "command_line/standard_options.h"
#include "delivery_report/delivery_page.h"
#include "history/history_replay.h"
#include "history_tool/history_command_line.h"
#include "history_tool/history_init_server.h"
#include "history_tool/history_label_run.h"
#include "history_tool/history_listing.h"
#include "history_tool/history_refusal.h"
#include "history_tool/history_verify_run.h"
#include "label/label_module.h"

namespace corvel {
namespace {

constexpr qsizetype WRITE_CHUNK = 1 << 16;

void Write(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

}  // namespace

int RunHistoryProgram(int argc, char** argv) {
  // A label needs the labels' module and its QGuiApplication; nothing else loads them.
  const auto application = CommandLineApplication(argc, argv);
  const HistoryCommandLine line = ParseHistoryCommandLine(QCoreApplication::arguments());
  if (const auto status = AnswerStandardReply(line)) return *status;
  if (line.action == HistoryCommandLine::Action::Verify) return RunVerify(line);
  if (line.action == HistoryCommandLine::Action::InitServer) return RunInitServer(line);
  if (line.action == HistoryCommandLine::Action::Label) return RunLabel(line);
  std::string error;
  const auto place = ParseHistoryPlace(line.db, error);
  if (!place) return StopHistoryRun(error);
  if (const auto warning = UnverifiedServerWarning(*place)) {
    std::fprintf(stderr, "corvel-history: warning: %s\n", warning->c_str());
  }
  HistoryDatabase database(*place, HistoryDatabase::Use::Listing);
  // Listing never makes a history: a wrong path is reported, not turned into an empty file.
  if (!database.Open(HistoryDatabase::Opening::Read, error)) return StopHistoryRun(error);
  HistoryJournal journal(DefaultHistoryJournalPath());
  ReplayJournal(journal, database);
  if (line.format == HistoryFormat::Html) {
    // The totals stand above the records: the rows' HTML is kept while they are summed.
    DeliveryPage page({line.filter.since.toUtf8(), line.filter.until.toUtf8()});
    const auto add = [&page](const HistoryRow& row) { page.Add(row); };
    if (!database.List(line.filter, add, error)) return StopHistoryRun(error);
    Write(page.Head());
    Write(page.Rows());
    Write(page.Tail());
    return std::fflush(stdout) == 0 ? 0 : HISTORY_NOT_DONE;
  }
  const bool everyKey = line.format != HistoryFormat::Table;
  QByteArray out = FormatHeader(line.format);
  // One buffer for the whole listing: freeing and growing it again for every chunk sends the
  // heap's top back to the system and back again, which costs more than the formatting.
  out.reserve(2 * WRITE_CHUNK);
  // Aligned columns need every row's widths first: the whole table is kept, then padded.
  const bool aligned = line.format == HistoryFormat::Table && ::isatty(STDOUT_FILENO) == 1;
  const auto write = [&out, &line, aligned](const HistoryRow& row) {
    AppendRow(out, row, line.format);
    if (!aligned && out.size() >= WRITE_CHUNK) {
      Write(out);
      out.resize(0);
    }
  };
  if (!database.List(line.filter, write, error, everyKey)) return StopHistoryRun(error);
  Write(aligned ? AlignColumns(out) : out);
  return std::fflush(stdout) == 0 ? 0 : HISTORY_NOT_DONE;
}

}  // namespace corvel
