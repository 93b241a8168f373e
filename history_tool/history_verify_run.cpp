#include "history_tool/history_verify_run.h"

#include <cstdio>

#include "history/history_chain.h"
#include "history/history_key.h"
#include "history_tool/history_refusal.h"
#include "history/history_replay.h"
#include "history_tool/history_verify.h"

namespace corvel {
namespace {

constexpr int EXIT_FAULT = 1;

void Print(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int RunVerify(const HistoryCommandLine& line) {
  std::string error;
  const auto place = ParseHistoryPlace(line.db, error);
  if (!place) return StopHistoryRun(error);
  const QString keyFile = line.keyFile.isEmpty() ? DefaultHistoryKeyPath() : line.keyFile;
  const auto key = ReadHistoryKey(keyFile, error);
  if (!key) return StopHistoryRun("wrong key: " + error);
  HistoryDatabase database(*place, HistoryDatabase::Use::Listing);
  if (!database.Open(HistoryDatabase::Opening::Read, error)) return StopHistoryRun(error);
  const QByteArray chainKey = ChainKey(*key);
  bool matches = true;
  if (!database.CheckKey(KeyCheckValue(chainKey), false, matches, error))
    return StopHistoryRun(error);
  if (!matches) {
    return StopHistoryRun("wrong key: this history was written with another key than " +
                          keyFile.toStdString());
  }
  // What this machine still holds for the history goes in first, so that the end of its own
  // chains is checked against everything it wrote.
  HistoryJournal journal(DefaultHistoryJournalPath());
  ReplayJournal(journal, database);
  std::vector<JournalHead> heads;
  for (JournalHead& head : journal.Heads(place->JournalKey())) {
    if (line.filter.station.isEmpty() || head.station == line.filter.station) {
      heads.push_back(std::move(head));
    }
  }

  ChainVerifier verifier(chainKey, std::move(heads));
  verifier.onFault = [](const ChainFault& fault) {
    for (const QByteArray& text : FaultLines(fault)) Print(text);
  };
  // Records without a chain are a version-1 history's; any beyond their number were added since
  // (taken to be the newest of them: a history made at version 2 has none at all).
  std::int64_t unchained = 0;
  QStringList unchainedStations;
  std::int64_t everywhere = 0;
  QStringList allStations;
  if (!database.CountUnchained(line.filter.station, unchained, unchainedStations, error)) {
    return StopHistoryRun(error);
  }
  // The whole history's count too, when only one station's was asked for.
  everywhere = unchained;
  if (!line.filter.station.isEmpty() &&
      !database.CountUnchained({}, everywhere, allStations, error)) {
    return StopHistoryRun(error);
  }
  // A version-1 history has no chains at all: every record is from before them.
  const std::int64_t beyond =
      database.Version() < 2 ? 0 : std::max<std::int64_t>(0, everywhere - database.BeforeChains());
  std::int64_t added = 0;
  if (beyond > 0) {
    const std::size_t station =
        static_cast<std::size_t>(HistoryRecordKeys().indexOf(QLatin1String("station")));
    const QByteArray only = line.filter.station.toUtf8();
    const auto each = [&](const HistoryRow& row) {
      if (!only.isEmpty() && row.cells[station] != only) return;
      ++added;
      verifier.TakeAdded(row);
    };
    if (!database.ListNewestUnchained(beyond, each, error)) return StopHistoryRun(error);
  }
  verifier.TakeUnchained(unchained - added, unchainedStations);
  if (!database.ListChains(
          line.filter.station, [&verifier](const HistoryRow& row) { verifier.Take(row); }, error)) {
    return StopHistoryRun(error);
  }
  verifier.Finish();
  std::printf(
      "verified: %zu stations, %zu chains, %lld records (%lld from before chains), %lld "
      "faults\n",
      verifier.Stations(), verifier.Chains(), static_cast<long long>(verifier.Records()),
      static_cast<long long>(verifier.Unchained()), static_cast<long long>(verifier.Faults()));
  if (std::fflush(stdout) != 0) return HISTORY_NOT_DONE;
  return verifier.Faults() == 0 ? 0 : EXIT_FAULT;
}

}  // namespace corvel
