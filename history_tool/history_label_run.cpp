/*
 * Makes a tracker's label again from its history: picks the latest ok record of the IMEI, turns
 * its cells into label facts, and hands them to the label maker, whose answer arrives through the
 * event loop. That answer becomes both the printed line and the exit status.
 */
#include "history_tool/history_label_run.h"

#include <QCoreApplication>
#include <cstdio>

#include "history_tool/history_refusal.h"
#include "history/history_replay.h"
#include "label/label_module.h"

namespace corvel {
namespace {

constexpr int EXIT_NO_LABEL = 1;

// A record's cell by its key.
class RecordCells {
 public:
  // Keeps a reference, so it must not outlive the row; RunLabel uses it only inside the row
  // callback.
  explicit RecordCells(const HistoryRow& row) : row(row) {}
  std::optional<std::string> Value(const char* key) const {
    const qsizetype at = HistoryRecordKeys().indexOf(QLatin1String(key));
    const auto i = static_cast<std::size_t>(at);
    // An unknown key gives -1, which the cast turns into a huge index; testing at first keeps it
    // away from the cells.
    if (at < 0 || i >= row.cells.size() || row.IsNull(i)) return std::nullopt;
    return row.cells[i].toStdString();
  }
  std::string Text(const char* key) const { return Value(key).value_or(std::string()); }

 private:
  const HistoryRow& row;
};

// What the record's label shows; the day configured is when its session ended.
LabelFacts FactsOf(const RecordCells& record) {
  LabelFacts facts;
  facts.imei = record.Text("imei");
  // Value, not Text, so that a record without a device ID stays distinct from one with an empty
  // ID.
  facts.deviceId = record.Value("device_id");
  facts.profile = record.Text("profile");
  facts.station = record.Text("station");
  const QString ms = QString::fromStdString(record.Text("ms"));
  // A start of 09:00:00 with ms 4500 gives 09:00:04.5. An absent or unreadable ms counts as 0,
  // leaving the start itself.
  facts.configured = FromUtcText(QString::fromStdString(record.Text("started"))) +
                     std::chrono::milliseconds(ms.toLongLong());
  return facts;
}

}  // namespace

int RunLabel(const HistoryCommandLine& line) {
  std::string error;
  // A size the labels cannot have is refused before the history is opened.
  const auto maker = OpenLabels(line.label, error);
  if (!maker) return StopHistoryRun(error);
  const auto place = ParseHistoryPlace(line.db, error);
  if (!place) return StopHistoryRun(error);
  HistoryDatabase database(*place, HistoryDatabase::Use::Listing);
  if (!database.Open(HistoryDatabase::Opening::Read, error)) return StopHistoryRun(error);
  HistoryJournal journal(DefaultHistoryJournalPath());
  // Comes before the listing, because the tracker's latest record may still be waiting in the
  // journal.
  ReplayJournal(journal, database);

  HistoryFilter filter;
  filter.imei = QString::fromStdString(line.labelImei);
  std::optional<LabelFacts> facts;
  // Newest first: the first ok record is the latest.
  const auto take = [&facts](const HistoryRow& row) {
    const RecordCells record(row);
    if (!facts && record.Text("result") == "ok") facts = FactsOf(record);
  };
  if (!database.List(filter, take, error, false)) return StopHistoryRun(error);
  if (!facts) {
    std::fprintf(stderr, "corvel-history: no ok record of %s in the history\n",
                 line.labelImei.c_str());
    return EXIT_NO_LABEL;
  }

  std::string outcome;
  // The answer has to come while exec() runs: quit() has no effect before it, and exec() would
  // then go on waiting.
  maker->Make(*facts, [&outcome](const std::string& made) {
    outcome = made;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  const bool written = outcome == "written";
  const std::string said =
      written ? "written to " + LabelFilePath(line.label.folder, line.labelImei).toStdString()
              : outcome;
  std::printf("%s: %s\n", line.labelImei.c_str(), said.c_str());
  // Output is buffered, so a full disk or closed pipe may show only here; the run then fails even
  // though the label was made.
  if (std::fflush(stdout) != 0) return EXIT_NO_LABEL;
  return written || outcome == "printed" ? 0 : EXIT_NO_LABEL;
}

}  // namespace corvel
