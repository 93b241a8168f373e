#include "history_tool/history_verify.h"

#include <algorithm>

namespace corvel {
namespace {

// How many links back a record that does not hold after its predecessor is tried against.
constexpr std::size_t RECENT_LINKS = 4;

std::size_t CellOfKey(const char* key) {
  return static_cast<std::size_t>(HistoryRecordKeys().indexOf(QLatin1String(key)));
}

const std::size_t ID_CELL = CellOfKey("id");
const std::size_t STATION_CELL = CellOfKey("station");
const std::size_t CHAIN_ID_CELL = CellOfKey("chain_id");
const std::size_t SEQ_CELL = CellOfKey("seq");
const std::size_t CHAIN_CELL = CellOfKey("chain");

QByteArray Text(const HistoryRow& row, std::size_t cell) {
  return row.IsNull(cell) ? QByteArray() : row.cells[cell];
}

// 0 when there is none or it is not a number.
std::int64_t SeqOf(const HistoryRow& row) {
  if (row.IsNull(SEQ_CELL)) return 0;
  bool ok = false;
  const qlonglong seq = row.cells[SEQ_CELL].toLongLong(&ok);
  return ok && seq > 0 ? seq : 0;
}

// A value from the database printed in one line: no control character reaches the terminal.
QByteArray Shown(const QByteArray& text) {
  if (text.isEmpty()) return QByteArrayLiteral("-");
  QByteArray shown = text;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

const char* Word(ChainFault::Kind kind) {
  switch (kind) {
    case ChainFault::Kind::Changed:
      return "changed";
    case ChainFault::Kind::Missing:
      return "missing";
    case ChainFault::Kind::Added:
      return "added";
    case ChainFault::Kind::OutOfOrder:
      return "out of order";
  }
  return "changed";
}

}  // namespace

std::vector<QByteArray> FaultLines(const ChainFault& fault, std::int64_t limit) {
  const auto line = [&fault](std::int64_t seq, const QByteArray& what) {
    return "FAULT station=" + Shown(fault.station) + " chain=" + Shown(fault.chainId) +
           " seq=" + (seq > 0 ? QByteArray::number(seq) : QByteArrayLiteral("-")) +
           " id=" + Shown(fault.id) + ": " + what;
  };
  std::vector<QByteArray> lines;
  const std::int64_t shown = std::min(fault.count, limit);
  for (std::int64_t i = 0; i < shown; ++i) lines.push_back(line(fault.seq + i, Word(fault.kind)));
  if (fault.count > shown) {
    lines.push_back(line(fault.seq + shown, QByteArray(Word(fault.kind)) + ", and " +
                                                QByteArray::number(fault.count - shown - 1) +
                                                " more after it"));
  }
  return lines;
}

ChainVerifier::ChainVerifier(const QByteArray& chainKey, std::vector<JournalHead> journalHeads)
    : hmac(chainKey), heads(std::move(journalHeads)) {}

void ChainVerifier::Fault(ChainFault::Kind kind, const HistoryRow& row, std::int64_t seq) {
  ++faults;
  if (onFault) {
    onFault(ChainFault{kind, Text(row, STATION_CELL), Text(row, CHAIN_ID_CELL), seq,
                       Text(row, ID_CELL), 1});
  }
}

void ChainVerifier::Missing(const Chain& chain, std::int64_t from, std::int64_t to) {
  if (to < from) return;
  faults += to - from + 1;
  if (onFault) {
    onFault(
        ChainFault{ChainFault::Kind::Missing, chain.station, chain.id, from, {}, to - from + 1});
  }
}

bool ChainVerifier::Holds(const HistoryRow& row, const QByteArray& before) {
  return !row.IsNull(CHAIN_CELL) && hmac.Hex(ChainedText(row), before) == row.cells[CHAIN_CELL];
}

void ChainVerifier::TakeUnchained(std::int64_t count, const QStringList& at) {
  records += count;
  unchained += count;
  for (const QString& station : at) stations.insert(station.toUtf8());
}

void ChainVerifier::TakeAdded(const HistoryRow& row) {
  ++records;
  stations.insert(Text(row, STATION_CELL));
  Fault(ChainFault::Kind::Added, row, 0);
}

void ChainVerifier::Take(const HistoryRow& row) {
  ++records;
  stations.insert(Text(row, STATION_CELL));
  const QByteArray id = Text(row, CHAIN_ID_CELL);
  auto [found, made] = walked.try_emplace(id);
  Chain& chain = found->second;
  if (made) {
    chain.id = id;
    chain.station = Text(row, STATION_CELL);
  }
  const std::int64_t seq = SeqOf(row);
  if (seq == 0 || row.IsNull(CHAIN_CELL)) {
    Fault(ChainFault::Kind::Added, row, 0);  // no link a chain could have made
    return;
  }
  if (seq < chain.expected) {
    Fault(ChainFault::Kind::Added, row, seq);  // a place the chain has passed already
    return;
  }
  chain.ahead[seq].push_back(row);
  ++chain.aheadCount;
  Advance(chain, false);
}

void ChainVerifier::Advance(Chain& chain, bool flush) {
  while (!chain.ahead.empty()) {
    auto first = chain.ahead.begin();
    if (first->first != chain.expected) {
      // Waiting for the places before it, unless too many wait (or nothing more comes).
      if (!flush && chain.aheadCount <= REORDER_LIMIT) return;
      Missing(chain, chain.expected, first->first - 1);
      chain.previousKnown = false;  // after a gap nothing can be checked
      chain.expected = first->first;
    }
    std::vector<HistoryRow> group = std::move(first->second);
    chain.aheadCount -= group.size();
    chain.ahead.erase(first);
    Check(chain, group);
  }
}

void ChainVerifier::Check(Chain& chain, std::vector<HistoryRow>& group) {
  const std::int64_t seq = chain.expected;
  std::size_t genuine = 0;
  bool holds = !chain.previousKnown;
  if (chain.previousKnown) {
    for (std::size_t i = 0; i < group.size() && !holds; ++i) {
      if (Holds(group[i], chain.previous)) {
        genuine = i;
        holds = true;
      }
    }
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (i != genuine) Fault(ChainFault::Kind::Added, group[i], seq);
  }
  const HistoryRow& row = group[genuine];
  if (!holds) {
    const QByteArray& link = row.cells[CHAIN_CELL];
    // A link the chain has had already: a copy of an earlier record under a place of its own.
    const bool copied =
        link == chain.previous ||
        std::find(chain.recent.begin(), chain.recent.end(), link) != chain.recent.end();
    const bool elsewhere =
        std::any_of(chain.recent.begin(), chain.recent.end(),
                    [&](const QByteArray& before) { return Holds(row, before); });
    Fault(copied      ? ChainFault::Kind::Added
          : elsewhere ? ChainFault::Kind::OutOfOrder
                      : ChainFault::Kind::Changed,
          row, seq);
  }
  // The stored link goes on: a record changed without the key still carries the link that was
  // made for it, so the next one can be checked.
  if (chain.previousKnown) {
    chain.recent.push_front(chain.previous);
    if (chain.recent.size() > RECENT_LINKS) chain.recent.pop_back();
  }
  chain.previous = row.cells[CHAIN_CELL];
  chain.previousKnown = true;
  chain.expected = seq + 1;
}

void ChainVerifier::Finish() {
  for (auto& [id, chain] : walked) Advance(chain, true);
  for (const JournalHead& head : heads) {
    const QByteArray id = QByteArray::fromStdString(head.link.chainId);
    auto [found, made] = walked.try_emplace(id);
    Chain& chain = found->second;
    if (made) {
      // A chain this machine extended of which the history holds nothing at all.
      chain.id = id;
      chain.station = head.station.toUtf8();
      stations.insert(chain.station);
    }
    Missing(chain, chain.expected, head.link.seq);  // cut from the end
  }
}

}  // namespace corvel
