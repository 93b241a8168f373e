// Tamper-evidence: each station's records, in the order they were journalled, form a chain.
//
//   chain key   = HMAC-SHA256(history key, "corvel-chain")
//   record n    : chain_id (random, made when the chain starts), seq = n (1, 2, 3, ...)
//   chain(n)    = hex HMAC-SHA256(chain key, ChainedText(record n) + chain(n-1)),  chain(0) = ""
//
// ChainedText is the record's line as `corvel-history --format jsonl` prints it, without its
// `chain` and without the line feed (history_record.h). Whoever changes, removes or adds a record
// without the key leaves a link that no longer holds. The history also keeps a key check value,
// HMAC-SHA256(chain key, "corvel-key-check") in hex, so that a program with another key is refused
// before it writes chains nobody could check.
#pragma once

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QString>
#include <optional>
#include <string>

#include "history/history_record.h"
#include "session/session_record.h"

namespace corvel {

QByteArray ChainKey(const QByteArray& historyKey);
QString KeyCheckValue(const QByteArray& chainKey);

// Links records under one chain key; one object per thread.
class ChainLinker {
 public:
  explicit ChainLinker(const QByteArray& chainKey);

  // The record's link after `head` (none: the first of a new chain), written into `record`.
  ChainLink Link(HistoryRecord& record, const std::optional<ChainLink>& head);
  // chain(n) of a record whose ChainedText is `text`, after `previous`.
  QByteArray ChainOf(const QByteArray& text, const QByteArray& previous);

 private:
  QMessageAuthenticationCode code;
};

// Sets the three chain keys of `record` from `link`.
void SetLink(HistoryRecord& record, const ChainLink& link);

}  // namespace corvel
