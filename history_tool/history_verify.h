// Walking the chains (history_chain.h): the records of each chain are taken in the order of their
// `seq`, and each is checked against the link of the one before it.
//
//   changed       the record's link does not hold: its text (or its link) is not what was written
//   missing       a `seq` with no record: removed, or cut from the end (seen against this
//                 machine's own journal, which keeps the last link of each of its chains)
//   added         a record that no chain made: a second record for a place that is taken, a copy
//                 of a recent record under a place of its own, a record without a usable link,
//                 or one without a chain beyond those a version-1 history held
//   out of order  a record whose link holds after another record of its chain than the one
//                 before it
//
// A record after a gap cannot be checked (its predecessor is gone); the one after it can.
//
// The records may come in any order (the database's own is the cheapest to read: the order they
// were written in, which is each chain's order but for records that waited in a journal). Each
// chain keeps the records that came before their turn until the ones before them have come, up to
// REORDER_LIMIT of them; past that, the places still empty before them count as missing.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "history/history_chain.h"
#include "history/history_journal.h"
#include "history/history_record.h"
#include "history_tool/hmac_sha256.h"

namespace corvel {

struct ChainFault {
  enum class Kind { Changed, Missing, Added, OutOfOrder };
  Kind kind = Kind::Changed;
  QByteArray station;
  QByteArray chainId;      // empty: no chain
  std::int64_t seq = 0;    // 0: none
  QByteArray id;           // empty: not known (a missing record)
  std::int64_t count = 1;  // missing: how many seq in a row, from `seq`
};

// "FAULT station=S chain=C seq=N id=I: changed"; a run of missing seq is one line a seq, up to
// `limit` lines, then one line for the rest.
std::vector<QByteArray> FaultLines(const ChainFault& fault, std::int64_t limit = 1000);

class ChainVerifier {
 public:
  static constexpr std::size_t REORDER_LIMIT = 4096;

  // `heads`: the last links this machine's journal holds for the history, by station.
  ChainVerifier(const QByteArray& chainKey, std::vector<JournalHead> heads);

  // Every chained record, in any order.
  void Take(const HistoryRow& row);
  // `count` records without a chain, from before chains, at `stations`.
  void TakeUnchained(std::int64_t count, const QStringList& stations);
  // A record without a chain beyond those a version-1 history held: one added since.
  void TakeAdded(const HistoryRow& row);
  // After the last record: the places still empty, and what the journal's heads say is missing.
  void Finish();

  std::function<void(const ChainFault&)> onFault;

  std::size_t Stations() const { return static_cast<std::size_t>(stations.size()); }
  std::size_t Chains() const { return walked.size(); }
  std::int64_t Records() const { return records; }
  std::int64_t Unchained() const { return unchained; }
  std::int64_t Faults() const { return faults; }

 private:
  struct Chain {
    QByteArray id;
    QByteArray station;
    std::int64_t expected = 1;  // the next seq
    QByteArray previous;        // the link before `expected`
    bool previousKnown = true;
    std::deque<QByteArray> recent;                          // the links before that, newest first
    std::map<std::int64_t, std::vector<HistoryRow>> ahead;  // records that came before their turn
    std::size_t aheadCount = 0;
  };
  // Checks the records whose turn has come; with `flush`, every record held, gaps and all.
  void Advance(Chain& chain, bool flush);
  // One seq's records: the one whose link holds is the chain's; any other was added.
  void Check(Chain& chain, std::vector<HistoryRow>& group);
  void Fault(ChainFault::Kind kind, const HistoryRow& row, std::int64_t seq);
  void Missing(const Chain& chain, std::int64_t from, std::int64_t to);
  bool Holds(const HistoryRow& row, const QByteArray& previous);

  HmacSha256 hmac;
  std::vector<JournalHead> heads;
  QSet<QByteArray> stations;
  std::map<QByteArray, Chain> walked;  // by chain id
  std::int64_t records = 0;
  std::int64_t unchained = 0;
  std::int64_t faults = 0;
};

}  // namespace corvel
